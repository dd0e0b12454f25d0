/*
 * A dialog for editing word-list text: a plain-text memo with menus for text files, the clipboard,
 * find and replace, syllable splitting, marking, list composing and statistics. Text moves in and
 * out as lines: SetLines and Lines join and split on "\n", while SetFieldText and FieldText
 * convert to and from the "\r\n" form the LISTS table stores. EditWordListRow ties the dialog to a
 * LISTS row. It puts the row in edit and runs the dialog again after each failed store until a
 * store succeeds or the dialog is closed without OK, and it handles lists another user changed or
 * deleted meanwhile. EditWordList opens its own LISTS table, finds the list by number and passes
 * that row on.
 */
#include "admin/compose/editor/dbeditor.h"

#include "admin/compose/contenttables.h"
#include "admin/compose/editor/editortext.h"
#include "admin/compose/editor/findreplace.h"
#include "admin/compose/editor/makelist.h"
#include "admin/compose/editor/statisticsdocument.h"
#include "admin/settings/syllableforms.h"
#include "foundation/helpers/xdos.h"
#include "foundation/print/printtext.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/text/cp1252.h"
#include "platform/ui/application.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lx::admin {

namespace {

// The one filter for both the open and the save dialog.
const QString kTextFilter = u"Text Files (*.txt);;All Files (*)"_s;

// Keeps the memo from repainting while a whole-text change is made.
class SuspendedRedraw
{
public:
    // Updates are switched back on when the object leaves scope, also when the change throws.
    explicit SuspendedRedraw(QWidget *widget) : m_widget(widget) { m_widget->setUpdatesEnabled(false); }
    ~SuspendedRedraw() { m_widget->setUpdatesEnabled(true); }

private:
    QWidget *m_widget;
};

} // namespace

TDBEditorForm::TDBEditorForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"DBEditorForm"_s);
    auto *layout = new QVBoxLayout(this);
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(u"MainMenu"_s);
    layout->setMenuBar(MainMenu);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(u"Memo"_s);
    Memo->setFont(QFont(u"Arial"_s, 10));
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->addWidget(Memo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btOK = new QPushButton(u"OK"_s, this);
    btOK->setObjectName(u"btOK"_s);
    btOK->setDefault(true);
    btCancel = new QPushButton(u"&Annuleren"_s, this);
    btCancel->setObjectName(u"btCancel"_s);
    btCancel->setAutoDefault(false);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    // accept and reject become the result of exec, which EditWordListRow's loop tests.
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    FindDialog = new TFindDialog(this);
    ReplaceDialog = new TReplaceDialog(this);
    connect(FindDialog, &TFindDialog::findNext, this, [this] { FindNext(*FindDialog); });
    // TReplaceDialog emits the same findNext signal as TFindDialog; each dialog searches with its
    // own text and options.
    connect(ReplaceDialog, &TFindDialog::findNext, this, [this] { FindNext(*ReplaceDialog); });
    connect(ReplaceDialog, &TReplaceDialog::replace, this, &TDBEditorForm::ReplaceText);

    BuildMenus();
    connect(Memo, &QPlainTextEdit::selectionChanged, this, &TDBEditorForm::UpdateActions);
    UpdateActions();
    resize(640, 480);
}

TDBEditorForm::~TDBEditorForm() = default;

void TDBEditorForm::BuildMenus()
{
    // Makes a named action, gives it a shortcut only when the key is not empty, and connects it to
    // a member slot.
    const auto add = [this](QMenu *menu, const QString &name, const QString &caption, const QKeySequence &key,
                            void (TDBEditorForm::*slot)()) {
        auto *action = menu->addAction(caption);
        action->setObjectName(name);
        if (!key.isEmpty())
            action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QMenu *file = MainMenu->addMenu(u"&Bestand"_s);
    actNew = add(file, u"actNew"_s, u"&Nieuw..."_s, QKeySequence(u"Ctrl+N"_s), &TDBEditorForm::NewFile);
    actOpen = add(file, u"actOpen"_s, u"&Openen..."_s, QKeySequence(u"Ctrl+O"_s), &TDBEditorForm::OpenFile);
    actSave = add(file, u"actSave"_s, u"Op&slaan"_s, QKeySequence(u"Ctrl+S"_s), &TDBEditorForm::SaveFile);
    actSaveAs = add(file, u"actSaveAs"_s, u"O&pslaan als..."_s, {}, &TDBEditorForm::SaveFileAs);
    file->addSeparator();
    actPrint = add(file, u"actPrint"_s, u"Af&drukken..."_s, QKeySequence(u"Ctrl+P"_s), &TDBEditorForm::PrintText);

    QMenu *edit = MainMenu->addMenu(u"Be&werken"_s);
    actCut = edit->addAction(u"K&nippen"_s, QKeySequence(u"Ctrl+X"_s), Memo, &QPlainTextEdit::cut);
    actCut->setObjectName(u"actCut"_s);
    actCopy = edit->addAction(u"&Kopiëren"_s, QKeySequence(u"Ctrl+C"_s), Memo, &QPlainTextEdit::copy);
    actCopy->setObjectName(u"actCopy"_s);
    actPaste = edit->addAction(u"&Plakken"_s, QKeySequence(u"Ctrl+V"_s), Memo, &QPlainTextEdit::paste);
    actPaste->setObjectName(u"actPaste"_s);
    actDelete = edit->addAction(u"&Wissen"_s, QKeySequence(u"Del"_s), this,
                                [this] { Memo->textCursor().removeSelectedText(); });
    actDelete->setObjectName(u"actDelete"_s);
    actSelectAll = edit->addAction(u"&Alles selecteren"_s, QKeySequence(u"Ctrl+A"_s), Memo, &QPlainTextEdit::selectAll);
    actSelectAll->setObjectName(u"actSelectAll"_s);
    edit->addSeparator();
    actFind = edit->addAction(u"&Zoeken..."_s, QKeySequence(u"Ctrl+F"_s), this, [this] {
        FindDialog->show();
        FindDialog->raise();
        // Find next stays disabled until the find dialog has been opened once, since it searches
        // with that dialog's text.
        actFindNext->setEnabled(true);
    });
    actFind->setObjectName(u"actFind"_s);
    actFindNext = edit->addAction(u"&Volgende zoeken"_s, QKeySequence(u"F3"_s), this, [this] { FindNext(*FindDialog); });
    actFindNext->setObjectName(u"actFindNext"_s);
    actFindNext->setEnabled(false);
    actReplace = edit->addAction(u"Vervan&gen ..."_s, QKeySequence(u"Ctrl+H"_s), this, [this] {
        ReplaceDialog->show();
        ReplaceDialog->raise();
    });
    actReplace->setObjectName(u"actReplace"_s);

    QMenu *syllables = MainMenu->addMenu(u"&Lettergrepen"_s);
    actSplit = add(syllables, u"actSplit"_s, u"In &lettergrepen"_s, {}, &TDBEditorForm::SplitIntoSyllables);
    actNewSplit = add(syllables, u"actNewSplit"_s, u"&Nieuwe lettergreepverdeling..."_s, {}, &TDBEditorForm::NewSyllable);
    actRemoveSplit = add(syllables, u"actRemoveSplit"_s, u"Lettergreepverdeling verwijderen"_s, {},
                         &TDBEditorForm::RemoveSplitting);

    actCompose = MainMenu->addAction(u"Woordenlij&sten"_s);
    actCompose->setObjectName(u"actCompose"_s);
    connect(actCompose, &QAction::triggered, this, &TDBEditorForm::Compose);

    QMenu *extra = MainMenu->addMenu(u"E&xtra"_s);
    actStatistics = add(extra, u"actStatistics"_s, u"&Statistiek..."_s, {}, &TDBEditorForm::ShowStatistics);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(u"PopupMenu"_s);
    actPopupNewSyllable = add(PopupMenu, u"actPopupNewSyllable"_s, u"Nieuwe lettergreep..."_s, {},
                              &TDBEditorForm::NewSyllable);
    PopupMenu->addSeparator();
    PopupMenu->addAction(actCut);
    // The popup's copy entry has always carried a trailing blank.
    auto *popupCopy = PopupMenu->addAction(u"&Kopiëren "_s, Memo, &QPlainTextEdit::copy);
    popupCopy->setObjectName(u"actPopupCopy"_s);
    PopupMenu->addAction(actPaste);
    actMark = add(PopupMenu, u"actMark"_s, u"&Markeren"_s, QKeySequence(u"Ctrl+M"_s), &TDBEditorForm::Mark);
    // Added to the dialog too, so Ctrl+M works while the popup is closed.
    addAction(actMark);
    PopupMenu->addAction(actDelete);
    PopupMenu->addAction(actSelectAll);
    Memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu->popup(Memo->viewport()->mapToGlobal(at)); });

    // The clipboard and the selection can change between openings, so each menu refreshes the
    // enabled states as it opens.
    for (QMenu *menu : {edit, syllables, PopupMenu})
        connect(menu, &QMenu::aboutToShow, this, &TDBEditorForm::UpdateActions);
    connect(PopupMenu, &QMenu::aboutToShow, this,
            [this, popupCopy] { popupCopy->setEnabled(Memo->textCursor().hasSelection()); });
}

void TDBEditorForm::UpdateActions()
{
    const bool selected = Memo->textCursor().hasSelection();
    // Actions that need a selection; the split and remove actions stay enabled.
    for (QAction *action : {actCut, actCopy, actDelete, actMark, actPopupNewSyllable, actNewSplit})
        action->setEnabled(selected);
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    actPaste->setEnabled(clip && clip->hasText());
}

void TDBEditorForm::SetLines(const QStringList &lines)
{
    Memo->setPlainText(lines.join(u'\n'));
}

QStringList TDBEditorForm::Lines() const
{
    const QString text = Memo->toPlainText();
    // An empty memo gives no lines rather than one empty line; "a\n" gives "a" and "".
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

void TDBEditorForm::SetFieldText(const QString &text)
{
    // "\r\n" is tried before "\r", so "a\r\nb\rc" gives the lines a, b and c, with no empty line
    // between a and b.
    SetLines(text.isEmpty() ? QStringList() : text.split(QRegularExpression(u"\r\n|\n|\r"_s)));
}

QString TDBEditorForm::FieldText() const
{
    // A memo holding "a\nb" gives "a\r\nb", the form the Lines field keeps.
    return Lines().join(u"\r\n"_s);
}

void TDBEditorForm::ShowStoredText(const QString &fieldText)
{
    // Any stored line end becomes "\n", the form the memo holds, so the comparison below matches
    // equal texts.
    const QString text = QString(fieldText).replace(QRegularExpression(u"\r\n|\r"_s), u"\n"_s);
    if (text == Memo->toPlainText())
        return;
    QTextCursor all(Memo->document());
    // One edit block, so a single Ctrl+Z in the memo brings back the text that was typed before,
    // as the refusal messages tell the teacher.
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    all.insertText(text);
    all.endEditBlock();
    // The caret goes to the start of the text.
    Memo->setTextCursor(QTextCursor(Memo->document()));
}

QString TDBEditorForm::StartFolder() const
{
    // The folder of the last opened or written file, else the program's main folder.
    return m_fileName.isEmpty() ? XDos::MainDir() : QFileInfo(m_fileName).absolutePath();
}

void TDBEditorForm::NewFile()
{
    Memo->clear();
    m_fileName.clear();
}

void TDBEditorForm::OpenFile()
{
    const QString path = lx::ui::fileDialogs().openFile(this, u"Openen"_s, StartFolder(), kTextFilter);
    if (path.isEmpty())
        return;
    QStringList lines;
    QString reason;
    // Files over MaxTextFileBytes or unreadable ones fail with a reason that is added to the
    // message.
    if (!lx::cp1252::readLines(path, lines, lx::MaxTextFileBytes, &reason)) {
        lx::ui::error(u"Ik kan het bestand %1 niet openen. %2"_s.arg(QDir::toNativeSeparators(path), reason), this);
        return;
    }
    SetLines(lines);
    m_fileName = path;
}

void TDBEditorForm::WriteFile(const QString &path)
{
    const QStringList lines = Lines();
    // A character the file cannot hold would come back as "?": refuse rather than change it.
    if (!lx::cp1252::canEncode(lines.join(u'\n'))) {
        lx::ui::error(u"De tekst bevat tekens die ik niet in een tekstbestand kan opslaan; het bestand %1 is "
                      "niet geschreven."_s.arg(QDir::toNativeSeparators(path)),
                      this);
        return;
    }
    QString problem;
    if (!lx::cp1252::writeLines(path, lines, &problem)) {
        lx::ui::error(problem, this); // the writer's message names the file
        return;
    }
    // Only a successful write makes this the current file, so a later Save goes to it.
    m_fileName = path;
}

void TDBEditorForm::SaveFile()
{
    if (m_fileName.isEmpty())
        SaveFileAs();
    else
        WriteFile(m_fileName);
}

void TDBEditorForm::SaveFileAs()
{
    const QString path = lx::ui::fileDialogs().saveFile(this, u"Opslaan als"_s, StartFolder(), kTextFilter, u"TXT"_s);
    // An empty text writes no file, even after a name was chosen.
    if (path.isEmpty() || Lines().isEmpty())
        return;
    WriteFile(path);
}

void TDBEditorForm::PrintText()
{
    lx::ui::runGuarded([this] {
        lx::printing::TPrintText printer;
        printer.PrintStrings(Lines(), windowTitle());
        return true;
    });
}

bool TDBEditorForm::FindNext(const TFindDialog &dialog)
{
    const QString what = dialog.FindText();
    if (what.isEmpty())
        return false;
    const QTextCursor cursor = Memo->textCursor();
    const editor::TMatch match = editor::FindText(Memo->toPlainText(), what, cursor.selectionStart(),
                                                  cursor.selectionEnd(), dialog.Options());
    if (!match.Found()) {
        lx::ui::plain(editor::NotFoundMessage(what), this);
        return false;
    }
    QTextCursor found(Memo->document());
    // The match becomes the selection, so the next search starts from it.
    found.setPosition(int(match.Start));
    found.setPosition(int(match.Start + match.Length), QTextCursor::KeepAnchor);
    Memo->setTextCursor(found);
    return true;
}

void TDBEditorForm::ReplaceText(bool all)
{
    const QString what = ReplaceDialog->FindText();
    const QString replacement = ReplaceDialog->ReplaceText();
    QTextCursor cursor = Memo->textCursor();
    const editor::TReplaceOutcome outcome =
        editor::Replace(Memo->toPlainText(), cursor.selectionStart(), cursor.selectionEnd(), what, replacement,
                        ReplaceDialog->Options(), all);
    QTextCursor edit(Memo->document());
    // One edit block, so one undo takes back every replacement of a Replace all.
    edit.beginEditBlock();
    for (const editor::TReplaceStep &step : outcome.Steps) {
        edit.setPosition(int(step.Start));
        edit.setPosition(int(step.Start + step.Length), QTextCursor::KeepAnchor);
        edit.insertText(replacement);
    }
    edit.endEditBlock();
    QTextCursor after(Memo->document());
    // The next match is selected when there is one, otherwise the caret goes where the outcome
    // puts it.
    if (outcome.Next.Found()) {
        after.setPosition(int(outcome.Next.Start));
        after.setPosition(int(outcome.Next.Start + outcome.Next.Length), QTextCursor::KeepAnchor);
    } else {
        after.setPosition(int(outcome.Caret));
    }
    Memo->setTextCursor(after);
    // Only a single replace reports that nothing more was found; Replace all stays silent.
    if (!all && !outcome.Next.Found())
        lx::ui::plain(editor::NotFoundMessage(what), this);
}

void TDBEditorForm::SplitIntoSyllables()
{
    lx::ui::Hourglass hourglass;
    SuspendedRedraw suspended(Memo);
    // The whole text is replaced; redrawing is held off so it repaints once.
    SetLines(editor::SplitIntoSyllables(Lines()));
}

void TDBEditorForm::RemoveSplitting()
{
    SuspendedRedraw suspended(Memo);
    // Every "-" is removed from each line.
    SetLines(Lines().replaceInStrings(u"-"_s, QString()));
}

namespace {

// The memo gives a selection across lines with paragraph separators.
QString selectedText(const QPlainTextEdit &memo)
{
    // A multi-line selection comes with U+2029 between its lines; turning them into "\n" lets the
    // syllable form and MarkSelection work on ordinary lines.
    return memo.textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

} // namespace

void TDBEditorForm::NewSyllable()
{
    // Read before the form opens, while the memo still holds the selection.
    const QString selection = selectedText(*Memo);
    lx::ui::runGuarded([&] {
        TNewSyllableForm form(this);
        form.SetSelection(selection);
        form.exec();
        return true;
    });
}

void TDBEditorForm::Mark()
{
    QTextCursor cursor = Memo->textCursor();
    // No value means the selection is too large to mark.
    const std::optional<QString> marked = editor::MarkSelection(selectedText(*Memo));
    if (!marked) {
        lx::ui::information(u"Het geselecteerde blok is te groot."_s, this);
        return;
    }
    SuspendedRedraw suspended(Memo);
    // The marked text replaces the selection.
    cursor.insertText(*marked);
    Memo->setTextCursor(cursor);
}

void TDBEditorForm::Compose()
{
    TMakeListForm form(this);
    form.SetLines(Lines());
    form.exec();
    // The memo is set only when the composer changed the lines, so an unchanged result keeps the
    // caret and undo history.
    if (form.Lines() != Lines())
        SetLines(form.Lines());
}

void TDBEditorForm::ShowStatistics()
{
    TStatisticsDocumentForm form(this);
    form.SetLines(Lines());
    form.exec();
}

namespace {

const QString kLines = u"Lines"_s;
const QString kTakeBack = u"\n\nMet Ctrl+Z in de woordenlijst haalt u uw eigen tekst terug."_s;
const QString kGone = u"\n\nDe woordenlijst bestaat niet meer, dus ik kan uw tekst er niet in opslaan. Bewaar uw tekst "
                      u"met Bestand, Opslaan als... en sluit dan met Annuleren."_s;

// A refusal for a list deleted meanwhile leaves the cursor on another row.
bool onList(lx::db::TTable &lists, const QVariant &listNo)
{
    // Compares the current row's number with the list's own, because the cursor may now be on
    // another row or the table may be empty.
    return !lists.IsEmpty() && lists.FieldByName(u"WordListNo"_s).Value() == listNo;
}

} // namespace

bool EditWordListRow(lx::db::TTable &lists, QWidget *parent)
{
    using lx::db::TDataSetState;
    TDBEditorForm editor(parent);
    editor.setWindowTitle(lists.FieldByName(u"Name"_s).AsString());
    // The row is locked before its text is read; an Edit that fails throws before the editor
    // opens.
    lists.Edit();
    // Kept to recognise the list after a refused store.
    const QVariant listNo = lists.FieldByName(u"WordListNo"_s).Value();
    // The stored text the editor last showed: the teacher's text is stored over that one only.
    QString shown = lists.FieldByName(kLines).AsString();
    editor.SetFieldText(shown);
    const auto showStored = [&] {
        shown = lists.FieldByName(kLines).AsString();
        editor.ShowStoredText(shown);
    };
    // A store that fails shows why and brings the editor back with the text as it was typed;
    // one refused for good brings it back with the list as it is stored now.
    // A list deleted meanwhile: the editor keeps her text for her to save as a file.
    bool gone = false;
    // Each OK tries a store; closing any other way ends the loop, and the edit is cancelled below.
    while (editor.exec() == QDialog::Accepted) {
        // Once the list is gone, every further OK repeats the message and only a close without OK
        // leaves.
        if (gone) {
            lx::ui::error(u"Een andere gebruiker heeft de woordenlijst intussen verwijderd."_s + kGone, &editor);
            continue;
        }
        bool posting = false;
        try {
            if (lists.State() != TDataSetState::Edit) {
                // The lock went with a refused store: taken again, and the list read under it.
                lists.Edit();
                // For example, the editor showed "a" and another user has since stored "b": the
                // teacher's text is not stored, and the editor shows "b" instead.
                if (lists.FieldByName(kLines).AsString() != shown) {
                    showStored();
                    lx::ui::error(u"Een andere gebruiker heeft de woordenlijst intussen gewijzigd. Uw wijziging is "
                                  u"niet opgeslagen; u ziet de woordenlijst zoals ze nu is opgeslagen."_s + kTakeBack,
                                  &editor);
                    continue;
                }
            }
            // posting is set only after the field is filled, so a failure while filling counts as
            // an ordinary error that leaves the edit in place.
            lists.FieldByName(kLines).SetAsString(editor.FieldText());
            posting = true;
            lists.Post();
            return true;
        } catch (const lx::db::EDBEngineError &e) {
            // The failure came before Post, or the row is still in Edit: the message is shown and
            // the same text can be tried again.
            if (!posting || lists.State() == TDataSetState::Edit) {
                lx::ui::showException(std::current_exception());
                continue;
            }
            // The table gave the edit up: the list was changed, taken or deleted meanwhile.
            if (!onList(lists, listNo)) {
                gone = true;
                lx::ui::error(e.Message() + kGone, &editor);
                continue;
            }
            // Tries to take the lock back now; if that fails, the next OK takes it at the State
            // check above and compares the texts.
            try {
                lists.Edit();
            } catch (const lx::db::EDBEngineError &) {
                // Another user holds it now: the next OK takes it and compares.
            }
            // shown now holds the stored text, so the next comparison is made against what the
            // editor displays.
            showStored();
            lx::ui::error(e.Message() + kTakeBack, &editor);
        } catch (...) {
            // Any other exception is shown and the editor opens again.
            lx::ui::showException(std::current_exception());
        }
    }
    // Closing without a successful store cancels the edit, which releases the row.
    if (lists.State() == TDataSetState::Edit)
        lists.Cancel();
    return false;
}

bool EditWordList(int wordListNo, QWidget *parent)
{
    lx::db::TTable lists(Aliases::Product, u"LISTS"_s);
    lists.SetIndexName(u"ind_WordListNo"_s);
    lists.Open();
    // So that refusal messages name the table and fields as the windows show them.
    content::CaptionForMessages(lists);
    // An unknown number returns false without opening the editor.
    if (!lists.FindKey({wordListNo}))
        return false;
    return EditWordListRow(lists, parent);
}

} // namespace lx::admin
