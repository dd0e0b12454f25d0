/*
 * Every file dialog goes through fileDialogs(), which returns the installed FileDialogs or else a
 * static one backed by QFileDialog. ScriptedFileDialogs installs itself while it exists and
 * answers each dialog from a queue of prepared answers, keeping the last title and start folder
 * asked for.
 */
#include "platform/ui/filedialogs.h"

#include <QFileDialog>

namespace lx::ui {

namespace {

class RealFileDialogs : public FileDialogs
{
public:
    QString openFile(QWidget *parent, const QString &title, const QString &startFolder, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, title, startFolder, filter);
    }
    QString chooseFolder(QWidget *parent, const QString &title, const QString &startFolder) override
    {
        return QFileDialog::getExistingDirectory(parent, title, startFolder);
    }
    QString saveFile(QWidget *parent, const QString &title, const QString &startFolder, const QString &filter,
                     const QString &defaultSuffix) override
    {
        // A dialog object rather than a static call, so the default suffix can be set; cancelling
        // gives an empty string.
        QFileDialog dialog(parent, title, startFolder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(defaultSuffix);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }
};

// Null means the QFileDialog-backed dialogs are used.
FileDialogs *g_dialogs = nullptr;

} // namespace

void setFileDialogs(FileDialogs *dialogs)
{
    g_dialogs = dialogs;
}

FileDialogs &fileDialogs()
{
    static RealFileDialogs real;
    return g_dialogs ? *g_dialogs : real;
}

// The previous dialogs are kept and put back on destruction, so scripted instances nest, and must
// be destroyed in the reverse order of their construction.
ScriptedFileDialogs::ScriptedFileDialogs()
    : m_previous(g_dialogs)
{
    setFileDialogs(this);
}

ScriptedFileDialogs::~ScriptedFileDialogs()
{
    setFileDialogs(m_previous);
}

// The title and start folder are recorded even when no answer is left; the empty answer then acts
// as a cancelled dialog.
QString ScriptedFileDialogs::next(const QString &title, const QString &start)
{
    m_lastTitle = title;
    m_lastStart = start;
    if (m_answers.empty())
        return {};
    QString answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

QString ScriptedFileDialogs::openFile(QWidget *, const QString &title, const QString &startFolder, const QString &)
{
    return next(title, startFolder);
}

QString ScriptedFileDialogs::chooseFolder(QWidget *, const QString &title, const QString &startFolder)
{
    return next(title, startFolder);
}

QString ScriptedFileDialogs::saveFile(QWidget *, const QString &title, const QString &startFolder, const QString &,
                                     const QString &)
{
    return next(title, startFolder);
}

} // namespace lx::ui
