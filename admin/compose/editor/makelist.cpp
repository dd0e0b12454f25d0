/*
 * Composes a word list from a text file by spelling pattern, inside a small dialog for picking the
 * file. TMakeListForm keeps the current folder in m_folder and fills the folder and file lists
 * from it. "Importeren" is enabled only when the name has no wildcards, names an existing file and
 * a pattern is filled in. ImportClick passes that file, the pattern and the exclusive flag to
 * ComposeByPattern. It appends the chosen words to m_lines, shows the counts and writes the sorted
 * words to temp.txt under XDos::GetTempPathName(). Each import appends to the same m_lines.
 */
#include "admin/compose/editor/makelist.h"

#include "foundation/helpers/xdos.h"
#include "foundation/language/textparser.h"
#include "foundation/language/wordpattern.h"
#include "foundation/language/xstr.h"
#include "platform/desktop/launch.h"
#include "platform/text/cp1252.h"
#include "platform/ui/application.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>

#include <set>

using namespace Qt::StringLiterals;

namespace lx::admin {

namespace {

// The composer's words also take the accented capitals of Windows-1252.
QString composerLetters()
{
    // Starts from XStr::Letters and adds the Latin-1 capitals from 0xC0 to 0xDE, skipping 0xD7
    // (the multiplication sign). Four capitals that Windows-1252 places outside that range are
    // added as well.
    QString letters = XStr::Letters;
    for (char16_t c = 0xC0; c <= 0xDE; ++c) {
        if (c != 0xD7)
            letters += QChar(c);
    }
    letters += u"\u0160\u0152\u017D\u0178"_s;
    return letters;
}

struct CaseInsensitiveLess
{
    // Ordering without case makes the set treat "Kat" and "kat" as one word; the spelling inserted
    // first is kept.
    bool operator()(const QString &a, const QString &b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};

const QStringList kFileTypes = {u"Tekstbestanden (*.txt)"_s, u"Alle bestanden (*.*)"_s};
const QStringList kMasks = {u"*.txt"_s, u"*"_s};

} // namespace

TComposeOutcome ComposeByPattern(const QString &path, const QString &pattern, bool exclusive, QStringList &lines)
{
    QStringList fileLines;
    QString error;
    // A missing file or a failed read throws UserError. The reader's own error text is used when
    // it gave one, otherwise a message with the native path.
    if (!XDos::IsFile(path) || !lx::cp1252::readLines(path, fileLines, lx::MaxTextFileBytes, &error))
        throw lx::ui::UserError(error.isEmpty() ? u"Ik kan het bestand %1 niet lezen."_s.arg(QDir::toNativeSeparators(path))
                                                : error);
    TComposeOutcome outcome;
    std::set<QString, CaseInsensitiveLess> sorted;
    QString found;
    TTextParser parser;
    parser.SetLetterSymbols(composerLetters());
    for (const QString &line : fileLines) {
        for (QString word = parser.FindFirst(line); parser.Found; word = parser.FindNext()) {
            // Compared counts every word the parser yields, matching or not.
            ++outcome.Compared;
            // Without exclusive, matching words are kept; with exclusive, only words that do not
            // match are kept.
            if (StrMatch::MatchWordPattern(word, pattern, false) == exclusive)
                continue;
            ++outcome.Found;
            // The sorted list gets only the part before the first "_"; found keeps the whole word,
            // each one followed by a blank.
            sorted.insert(word.section(u'_', 0, 0));
            found += word + u' ';
        }
    }
    // The words are appended to the last line, which is created when lines is empty, so repeated
    // imports add to the same line.
    if (lines.isEmpty())
        lines << QString();
    lines.last() += found;
    outcome.SortedWords = QStringList(sorted.begin(), sorted.end());
    return outcome;
}

TMakeListForm::TMakeListForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"MakeListForm"_s);
    setWindowTitle(u"Samenstellen woordenlijst"_s);
    auto *grid = new QGridLayout(this);
    const auto label = [&](const QString &caption, QWidget *buddy, int row, int column) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(buddy);
        grid->addWidget(l, row, column);
    };

    // The name starts as the mask "*.txt". Its wildcards keep "Importeren" disabled until a real
    // file name is entered.
    edFileName = new QLineEdit(u"*.txt"_s, this);
    edFileName->setObjectName(u"edFileName"_s);
    lbFiles = new QListWidget(this);
    lbFiles->setObjectName(u"lbFiles"_s);
    label(u"&Bestandsnaam:"_s, edFileName, 0, 0);
    grid->addWidget(edFileName, 1, 0);
    grid->addWidget(lbFiles, 2, 0);

    lbFolder = new QLabel(this);
    lbFolder->setObjectName(u"lbFolder"_s);
    lbFolders = new QListWidget(this);
    lbFolders->setObjectName(u"lbFolders"_s);
    label(u"&Mappen:"_s, lbFolders, 0, 1);
    grid->addWidget(lbFolder, 1, 1);
    grid->addWidget(lbFolders, 2, 1);

    cbFileTypes = new QComboBox(this);
    cbFileTypes->setObjectName(u"cbFileTypes"_s);
    cbFileTypes->addItems(kFileTypes);
    cbDrives = new QComboBox(this);
    cbDrives->setObjectName(u"cbDrives"_s);
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        // Each ready volume root appears once; findText keeps duplicates out.
        if (volume.isValid() && volume.isReady() && cbDrives->findText(volume.rootPath()) < 0)
            cbDrives->addItem(volume.rootPath());
    }
    label(u"Bestands&typen:"_s, cbFileTypes, 3, 0);
    grid->addWidget(cbFileTypes, 4, 0);
    label(u"&Stations:"_s, cbDrives, 3, 1);
    grid->addWidget(cbDrives, 4, 1);

    edPattern = new QLineEdit(this);
    edPattern->setObjectName(u"edPattern"_s);
    cbExclusive = new QCheckBox(u"&Exclusief"_s, this);
    cbExclusive->setObjectName(u"cbExclusive"_s);
    label(u"Spellings&patroon:"_s, edPattern, 5, 0);
    grid->addWidget(edPattern, 6, 0);
    grid->addWidget(cbExclusive, 6, 1);

    auto *buttons = new QVBoxLayout;
    btImport = new QPushButton(u"&Importeren"_s, this);
    btImport->setObjectName(u"btImport"_s);
    btImport->setDefault(true);
    btImport->setEnabled(false);
    btHelp = new QPushButton(u"&Help"_s, this);
    btHelp->setObjectName(u"btHelp"_s);
    btHelp->setAutoDefault(false);
    btClose = new QPushButton(u"&Afsluiten"_s, this);
    btClose->setObjectName(u"btClose"_s);
    btClose->setAutoDefault(false);
    buttons->addWidget(btImport);
    buttons->addWidget(btHelp);
    buttons->addWidget(btClose);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 7, 1);

    connect(edFileName, &QLineEdit::textChanged, this, &TMakeListForm::EnableStart);
    connect(edPattern, &QLineEdit::textChanged, this, &TMakeListForm::EnableStart);
    // Choosing a file copies its name into the edit. The empty text emitted when the list is
    // cleared is ignored.
    connect(lbFiles, &QListWidget::currentTextChanged, this, [this](const QString &name) {
        if (!name.isEmpty())
            edFileName->setText(name);
    });
    connect(lbFolders, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        // Entries are relative to m_folder; a ".." entry is resolved by the cleanPath in
        // SetFolder.
        SetFolder(QDir(m_folder).absoluteFilePath(item->text()));
    });
    connect(cbDrives, &QComboBox::textActivated, this, &TMakeListForm::SetFolder);
    connect(cbFileTypes, &QComboBox::currentIndexChanged, this, &TMakeListForm::FillFiles);
    connect(btImport, &QPushButton::clicked, this, &TMakeListForm::ImportClick);
    // "Afsluiten" accepts the dialog rather than rejecting it.
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btHelp, &QPushButton::clicked, this, [] { XDos::StartHelpProgram(); });

    SetFolder(XDos::MainDir());
    resize(560, 420);
}

void TMakeListForm::SetFolder(const QString &folder)
{
    // The path is made absolute and cleaned, so ".." collapses and isRoot can tell when to leave
    // ".." out.
    m_folder = QDir::cleanPath(QDir(folder).absolutePath());
    lbFolder->setText(QDir::toNativeSeparators(m_folder));
    lbFolders->clear();
    QDir dir(m_folder);
    if (!dir.isRoot())
        lbFolders->addItem(u".."_s);
    lbFolders->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
    FillFiles();
    EnableStart();
}

void TMakeListForm::FillFiles()
{
    lbFiles->clear();
    // An index out of range falls back to the first mask.
    const QString mask = kMasks.value(cbFileTypes->currentIndex(), kMasks.first());
    lbFiles->addItems(QDir(m_folder).entryList({mask}, QDir::Files, QDir::Name | QDir::IgnoreCase));
}

QString TMakeListForm::ChosenFile() const
{
    return QDir(m_folder).absoluteFilePath(edFileName->text());
}

void TMakeListForm::EnableStart()
{
    const QString name = edFileName->text();
    btImport->setEnabled(!name.isEmpty() && !XDos::HasWildcards(name) && XDos::IsFile(ChosenFile())
                         && !edPattern->text().isEmpty());
}

void TMakeListForm::ImportClick()
{
    TComposeOutcome outcome;
    {
        // The hourglass lives only in this block, so it is gone before any message appears. After
        // an error nothing is reported or written, and m_lines is left as ComposeByPattern left
        // it.
        lx::ui::Hourglass hourglass;
        try {
            outcome = ComposeByPattern(ChosenFile(), edPattern->text(), cbExclusive->isChecked(), m_lines);
        } catch (...) {
            lx::ui::showException(std::current_exception());
            return;
        }
    }
    lx::ui::information(u"Ik heb %1 vergeleken en %2 woorden gevonden."_s.arg(outcome.Compared).arg(outcome.Found),
                        this);
    // Only the sorted words go to the file; the full words stay in m_lines.
    lx::cp1252::writeLines(XDos::GetTempPathName() + u"/temp.txt"_s, outcome.SortedWords, lx::FileRights::Kept, nullptr,
                           lx::Durability::Temporary);
}

} // namespace lx::admin
