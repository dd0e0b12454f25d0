#pragma once

#include <QString>

#include <deque>

class QWidget;

namespace lx::ui {

// The platform's file and folder dialogs. The program uses the real dialogs; a test installs a
// ScriptedFileDialogs and queues the answers (an empty text is a cancelled dialog).
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // A file to open; `filter` as "Tekstbestanden (*.txt)". Empty when cancelled.
    virtual QString openFile(QWidget *parent, const QString &title, const QString &startFolder,
                             const QString &filter) = 0;
    // An existing folder. Empty when cancelled.
    virtual QString chooseFolder(QWidget *parent, const QString &title, const QString &startFolder) = 0;
    // A file to write; `defaultSuffix` ("txt") is added to a name without one. Empty when
    // cancelled.
    virtual QString saveFile(QWidget *parent, const QString &title, const QString &startFolder, const QString &filter,
                             const QString &defaultSuffix) = 0;
};

void setFileDialogs(FileDialogs *dialogs);
FileDialogs &fileDialogs();

// For tests: answers come from a queue; an empty queue cancels. Installs itself on construction
// and restores the previous provider on destruction.
class ScriptedFileDialogs : public FileDialogs
{
public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs() override;

    void queue(const QString &answer) { m_answers.push_back(answer); }
    const QString &lastTitle() const { return m_lastTitle; }
    const QString &lastStartFolder() const { return m_lastStart; }

    QString openFile(QWidget *parent, const QString &title, const QString &startFolder, const QString &filter) override;
    QString chooseFolder(QWidget *parent, const QString &title, const QString &startFolder) override;
    QString saveFile(QWidget *parent, const QString &title, const QString &startFolder, const QString &filter,
                     const QString &defaultSuffix) override;

private:
    QString next(const QString &title, const QString &start);
    FileDialogs *m_previous = nullptr;
    std::deque<QString> m_answers;
    QString m_lastTitle;
    QString m_lastStart;
};

} // namespace lx::ui
