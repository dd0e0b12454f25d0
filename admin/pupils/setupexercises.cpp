/*
 * Describes the per-pupil norm fields of the exercise pages, checks and formats their text, and
 * binds each one to a line edit in a dialog that has one page per exercise. NormFields builds the
 * field list once, and BuildPage turns every field of a page into a TNormEdit row in that order.
 * SetDataSet hands the pupil's settings table to every edit, which then shows the stored value. A
 * user edit marks the box changed. Leaving the box, or closing the form through done and
 * CommitEdits, sends the text through ParseNorm and writes it into the row. The panel list, filled
 * from the read-only EXERPAGE table, picks which page the stack shows.
 */
#include "admin/pupils/setupexercises.h"

#include "admin/pupils/pupilsettings.h"
#include "foundation/helpers/xdos.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/shownvalue.h"
#include "platform/db/table.h"
#include "platform/desktop/launch.h"
#include "platform/text/numbers.h"
#include "platform/ui/application.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

namespace {

// Captions and units shared by several pages; the & marks the mnemonic letter, which plainCaption
// strips again for messages.
const QString kSkipWord = u"&Woord overslaan na:"_s;
const QString kScore = u"&Score voldoende bij:"_s;
const QString kMaximum = u"&Maximaal:"_s;
const QString kMistakes = u"fouten"_s;
const QString kPercent = u"%"_s;
const QString kWordsPerTurn = u"woorden per beurt"_s;
const QString kSeconds = u"sec."_s;

// The largest whole number the fields hold.
constexpr int MaxCount = 32767;

// The lambdas append the three common field shapes with the page number in the field name, e.g.
// skip(2) adds Ex2SkipWordCount as a Count in "fouten". Fields found on one page only are appended
// between them, and BuildPage keeps this order as the row order of each page.
QList<TNormField> buildFields()
{
    using K = TNormKind;
    QList<TNormField> f;
    const auto skip = [&](int page) { f.append({page, kSkipWord, u"Ex%1SkipWordCount"_s.arg(page), kMistakes, K::Count}); };
    const auto score = [&](int page) { f.append({page, kScore, u"Ex%1PercCorrect"_s.arg(page), kPercent, K::Percentage}); };
    const auto maximum = [&](int page) { f.append({page, kMaximum, u"Ex%1MaxItems"_s.arg(page), kWordsPerTurn, K::Count}); };
    score(1);
    skip(2), score(2);
    f.append({3, u"&Zin overslaan na:"_s, u"Ex3SkipWordCount"_s, kMistakes, K::Count});
    score(3);
    score(4), maximum(4);
    skip(5), score(5);
    f.append({5, u"&Aantal rijen:"_s, u"Ex5RowCount"_s, QString(), K::Count});
    skip(6), score(6);
    f.append({6, u"&Pauzeduur:"_s, u"Ex6FlashTime"_s, kSeconds, K::Seconds});
    maximum(6);
    skip(7), score(7);
    skip(8);
    // A maxLength of 5 caps the typed text of these two times at five characters; every other
    // field has no cap of its own.
    f.append({8, u"&Pelmoduur:"_s, u"Ex8FlashTime"_s, kSeconds, K::Seconds, 5});
    f.append({8, u"&Pauzeduur:"_s, u"Ex8PauseTime"_s, kSeconds, K::Seconds, 5});
    f.append({8, u"Woord &voldoende na:"_s, u"Ex8TypeCorrectNorm"_s, u"keer correct natypen"_s, K::Count});
    f.append({8, u"Typ&lijst voldoende bij:"_s, u"Ex8PercCorrect"_s, kPercent, K::Percentage});
    maximum(8);
    skip(9), score(9);
    score(10), maximum(10);
    skip(11), score(11);
    skip(12), score(12);
    score(13);
    skip(14), score(14);
    return f;
}

// Caption as quoted in messages: every & is removed and one trailing colon is dropped, e.g.
// "&Maximaal:" becomes "Maximaal".
QString plainCaption(const QString &caption)
{
    QString text = caption;
    text.remove(u'&');
    if (text.endsWith(u':'))
        text.chop(1);
    return text;
}

} // namespace

const QList<TNormField> &NormFields()
{
    // Initialised once on first use (thread-safe under C++ static rules) and shared by every form,
    // so the references the edits copy from stay valid.
    static const QList<TNormField> fields = buildFields();
    return fields;
}

// Leading and trailing spaces are ignored, but messages quote the text as typed. Times must parse
// as a finite number above 0. Every other kind must be a whole number: percentages from 0 to 100,
// counts from 1 to MaxCount. E.g. " 101 " is refused for a Percentage, but returned as 101.0 for a
// Count.
std::optional<double> ParseNorm(const TNormField &field, const QString &text, QString *error)
{
    const QString trimmed = text.trimmed();
    const QString what = plainCaption(field.caption);
    // Writes the message only when the caller passed somewhere to put it; always yields nullopt.
    const auto refuse = [&](const QString &message) -> std::optional<double> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (field.kind == TNormKind::Seconds) {
        bool ok = false;
        const double value = lx::parseDutchNumber(trimmed, &ok);
        if (!ok || !std::isfinite(value))
            return refuse(u"'%1' is geen geldig getal."_s.arg(text));
        if (value <= 0)
            return refuse(u"Vul bij \"%1\" een tijd van meer dan 0 seconden in."_s.arg(what));
        return value;
    }
    bool ok = false;
    // toInt refuses empty text and decimals such as "2,5", so a whole-number field can neither be
    // emptied nor given a fraction.
    const int value = trimmed.toInt(&ok);
    if (!ok)
        return refuse(u"'%1' is geen geldig geheel getal."_s.arg(text));
    if (field.kind == TNormKind::Percentage && (value < 0 || value > 100))
        return refuse(u"Vul bij \"%1\" een getal van 0 tot en met 100 in."_s.arg(what));
    if (field.kind == TNormKind::Count && (value < 1 || value > MaxCount))
        return refuse(u"Vul bij \"%1\" een getal van 1 tot en met %2 in."_s.arg(what).arg(MaxCount));
    return value;
}

// Whole-number kinds are rounded, e.g. 79.6 shows as 80. Times keep up to six significant digits
// with a comma for the point, e.g. 1.5 shows as "1,5", which ParseNorm reads back.
QString NormText(const TNormField &field, double value)
{
    if (field.kind != TNormKind::Seconds)
        return QString::number(qRound(value));
    QString text = QString::number(value, 'g', 6);
    text.replace(u'.', u',');
    return text;
}

// m_changed is set only by typing, never by setText, so reloading the stored value never counts as
// a change to commit.
class TNormEdit : public QLineEdit
{
public:
    TNormEdit(const TNormField &field, QWidget *parent)
        : QLineEdit(parent)
        , m_field(field)
    {
        setObjectName(u"ed"_s + field.field);
        if (field.maxLength > 0)
            setMaxLength(field.maxLength);
        connect(this, &QLineEdit::textEdited, this, [this] { StartEdit(); });
    }

    const TNormField &Field() const { return m_field; }

    void SetTable(TTable *table)
    {
        m_table = table;
        ShowField();
    }

    // Drops any pending change and reloads from the row. It is used after a refusal, after Escape,
    // after a conflict and when the table is set. Without an open, non-empty table the box is
    // cleared and read-only.
    void ShowField()
    {
        m_changed = false;
        // Without a row there is nothing to change.
        const bool row = m_table && m_table->Active() && !m_table->IsEmpty();
        setReadOnly(!row);
        if (!row) {
            clear();
            return;
        }
        setText(StoredText());
        // Records the stored text as the baseline Commit later compares the re-read row against.
        m_shown = {text(), text()};
    }

    // Writes the typed value into the row; false after refusing it (the row keeps its value).
    bool Commit()
    {
        // Nothing typed, or no table: nothing to write, and this still counts as success, so
        // closing the form goes on.
        if (!m_changed || !m_table)
            return true;
        QString error;
        const std::optional<double> value = ParseNorm(m_field, text(), &error);
        if (!value) {
            // The message comes first. ShowField then replaces the refused text with the stored
            // value, so the row is never touched by it.
            lx::ui::error(error, window());
            ShowField();
            return false;
        }
        // Stored at once: the pupil's row is not held while the teacher types or looks, or the
        // launcher could not store the pupil's advance meanwhile.
        const bool started = m_table->State() == lx::db::TDataSetState::Browse;
        if (started) {
            EditRow();
            // Edit reads the row again: a value another user stored since it was shown is not
            // stored over.
            if (m_shown.ChangedElsewhere(StoredText())) {
                // Cancel ends the edit opened just now, and ShowField puts the newly stored value
                // in the box before the UserError reaches the user.
                m_table->Cancel();
                ShowField();
                throw lx::ui::UserError(u"Een andere gebruiker heeft het veld \"%1\" intussen gewijzigd; u ziet het zoals "
                                        u"het nu is opgeslagen. Typ uw wijziging opnieuw. Er is niets opgeslagen."_s
                                            .arg(plainCaption(m_field.caption)));
            }
        }
        try {
            lx::db::TField &field = m_table->FieldByName(m_field.field);
            if (m_field.kind == TNormKind::Seconds)
                field.SetAsFloat(*value);
            else
                field.SetAsInteger(int(*value));
            if (started)
                m_table->Post();
        } catch (...) {
            // The typed value stays in the box, to be stored again or undone with Escape.
            if (started && m_table->State() != lx::db::TDataSetState::Browse)
                m_table->Cancel();
            throw;
        }
        m_changed = false;
        // After a successful write the stored text becomes the new baseline, so a later Commit
        // compares against what this edit stored.
        m_shown = {StoredText(), text()};
        return true;
    }

protected:
    void focusOutEvent(QFocusEvent *event) override
    {
        QLineEdit::focusOutEvent(event);
        // Focus moving to a popup such as a context menu does not leave the edit for good, so
        // nothing is committed then.
        if (event->reason() != Qt::PopupFocusReason)
            lx::ui::runGuarded([this] { return Commit(); });
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Escape with a pending change only undoes it and is not passed on. Without a pending
        // change the key goes to the line edit as usual.
        if (event->key() == Qt::Key_Escape && m_changed) {
            ShowField();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    QString StoredText() const
    {
        const lx::db::TField &field = m_table->FieldByName(m_field.field);
        // A null field shows as an empty box. Otherwise the value is read as a float and formatted
        // by NormText for the field's kind.
        return field.IsNull() ? QString() : NormText(m_field, field.AsFloat());
    }

    // Waits up to RowLockWaitMs for the row. Any engine error other than RecordMissing is rethrown
    // unchanged. A missing row goes to RefuseDeletedRow, and if that raises a UserError, every
    // TNormEdit in the window reloads before the error goes on.
    void EditRow()
    {
        try {
            m_table->Edit(lx::db::RowLockWaitMs);
        } catch (const lx::db::EDBEngineError &e) {
            if (e.ErrorCode() != lx::db::ErrorCodes::RecordMissing)
                throw;
            try {
                pupilsettings::RefuseDeletedRow(*m_table, e);
            } catch (const lx::ui::UserError &) {
                // Every edit of the form shows the row as stored now.
                for (QLineEdit *edit : window()->findChildren<QLineEdit *>()) {
                    if (auto *norm = dynamic_cast<TNormEdit *>(edit))
                        norm->ShowField();
                }
                throw;
            }
        }
    }

    // With no table bound, typing is never tracked, so Commit has nothing to write.
    void StartEdit()
    {
        if (m_table)
            m_changed = true;
    }

    TNormField m_field;
    // A QPointer, so a destroyed table reads as null and Commit then does nothing.
    QPointer<TTable> m_table;
    bool m_changed = false;
    // The field as stored when it was shown.
    lx::TShownValue<QString> m_shown;
};

// EXERPAGE is opened before BuildForm and FillPages, because FillPages walks its rows.
TSetUpExercisesForm::TSetUpExercisesForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"SetUpExercisesForm"_s);
    setWindowTitle(u"Leerlinginstellingen van de oefeningen"_s);
    {
        lx::ui::Hourglass hourglass;
        ExercisePages = std::make_unique<TTable>(Aliases::Product, u"EXERPAGE"_s);
        ExercisePages->SetReadOnly(true);
        ExercisePages->Open();
    }
    BuildForm();
    FillPages();
}

TSetUpExercisesForm::~TSetUpExercisesForm()
{
    if (ExercisePages && ExercisePages->Active())
        ExercisePages->Close();
}

// Stack index is page number minus 1, because the pages are added for 1 to ExercisePageCount in
// order. Each list item carries its page number in Qt::UserRole, set by FillPages, and selecting
// the item switches the stack through ShowExercisePage.
void TSetUpExercisesForm::BuildForm()
{
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    DBCtrlGrid1 = new QListWidget(this);
    DBCtrlGrid1->setObjectName(u"DBCtrlGrid1"_s);
    DBCtrlGrid1->setViewMode(QListView::ListMode);
    DBCtrlGrid1->setIconSize(QSize(160, 120));
    DBCtrlGrid1->setFixedWidth(169 + 24);
    DBCtrlGrid1->setSpacing(2);
    // The selected panel is marked red.
    DBCtrlGrid1->setStyleSheet(u"QListWidget::item { min-height: 127px; }"
                               u"QListWidget::item:selected { border: 3px solid red; background: #FFE0E0; color: black; }"_s);
    body->addWidget(DBCtrlGrid1);

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(u"Notebook1"_s);
    for (int page = 1; page <= ExercisePageCount; ++page)
        Notebook1->addWidget(BuildPage(page));
    body->addWidget(Notebook1, 1);
    layout->addLayout(body, 1);

    auto *buttons = new QHBoxLayout;
    btHelp = new QPushButton(u"Help"_s, this);
    btHelp->setObjectName(u"btHelp"_s);
    btHelp->setAutoDefault(false);
    btOK = new QPushButton(u"OK"_s, this);
    btOK->setObjectName(u"btOK"_s);
    buttons->addWidget(btHelp);
    buttons->addStretch();
    buttons->addWidget(btOK);
    layout->addLayout(buttons);
    connect(btHelp, &QPushButton::clicked, this, [] { XDos::StartHelpProgram(); });
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(DBCtrlGrid1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (QListWidgetItem *item = DBCtrlGrid1->item(row))
            ShowExercisePage(item->data(Qt::UserRole).toInt());
    });
    resize(620, 520);
}

// Adds one caption, edit and unit row for each field on this page. The caption's buddy lets its &
// letter focus the edit. m_edits gathers the edits of all pages in NormFields order, which
// CommitEdits follows.
QWidget *TSetUpExercisesForm::BuildPage(int page)
{
    auto *widget = new QWidget;
    widget->setObjectName(u"Page%1"_s.arg(page));
    auto *grid = new QGridLayout(widget);
    int row = 0;
    for (const TNormField &field : NormFields()) {
        if (field.page != page)
            continue;
        auto *edit = new TNormEdit(field, widget);
        edit->setFixedWidth(70);
        auto *caption = new QLabel(field.caption, widget);
        caption->setBuddy(edit);
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(field.unit, widget), row, 2);
        m_edits.append(edit);
        ++row;
    }
    grid->setColumnStretch(2, 1);
    // The stretch row below the last field keeps the rows at the top of the page.
    grid->setRowStretch(row, 1);
    return widget;
}

// Adds one panel for each EXERPAGE row, in table order. Picture bytes that do not load as an image
// give a tinted panel with the page name drawn on it. Selecting row 0 raises currentRowChanged,
// which shows that page.
void TSetUpExercisesForm::FillPages()
{
    for (ExercisePages->First(); !ExercisePages->Eof(); ExercisePages->Next()) {
        const int pageNo = ExercisePages->FieldByName(u"ExercisePageNo"_s).AsInteger();
        const QString name = ExercisePages->FieldByName(u"Name"_s).AsString();
        auto *item = new QListWidgetItem(DBCtrlGrid1);
        item->setData(Qt::UserRole, pageNo);
        item->setToolTip(name);
        QPixmap picture;
        if (!picture.loadFromData(ExercisePages->FieldByName(u"Picture"_s).AsBytes())) {
            // A page without a picture shows its name in the panel instead.
            picture = QPixmap(160, 120);
            picture.fill(QColor(0xE0, 0xE8, 0xFF));
            QPainter painter(&picture);
            painter.drawText(picture.rect().adjusted(6, 6, -6, -6), Qt::AlignCenter | Qt::TextWordWrap, name);
        }
        // scaled ignores the aspect ratio, so every panel is exactly 160 by 120.
        item->setIcon(QIcon(picture.scaled(160, 120)));
    }
    if (DBCtrlGrid1->count() > 0)
        DBCtrlGrid1->setCurrentRow(0);
}

// Each edit reloads from the new table at once, which drops any pending text.
void TSetUpExercisesForm::SetDataSet(TTable *settings)
{
    m_settings = settings;
    for (TNormEdit *edit : std::as_const(m_edits))
        edit->SetTable(settings);
}

void TSetUpExercisesForm::ShowExercisePage(int exercisePageNo)
{
    if (exercisePageNo >= 1 && exercisePageNo <= ExercisePageCount)
        Notebook1->setCurrentIndex(exercisePageNo - 1);
}

// First edit whose field name matches regardless of case; nullptr when none matches.
QLineEdit *TSetUpExercisesForm::EditOf(const QString &field) const
{
    for (TNormEdit *edit : m_edits) {
        if (edit->Field().field.compare(field, Qt::CaseInsensitive) == 0)
            return edit;
    }
    return nullptr;
}

void TSetUpExercisesForm::done(int result)
{
    // However the form closes, a typed value reaches the row or is refused first.
    if (CommitEdits())
        QDialog::done(result);
}

// Commits in m_edits order. committed stays false unless Commit returned true, so a refused text
// stops the loop, shows that edit's page and focuses it. The edits after it are left uncommitted.
bool TSetUpExercisesForm::CommitEdits()
{
    for (TNormEdit *edit : std::as_const(m_edits)) {
        bool committed = false;
        lx::ui::runGuarded([&] { return committed = edit->Commit(); });
        if (!committed) {
            Notebook1->setCurrentWidget(edit->parentWidget());
            edit->setFocus();
            return false;
        }
    }
    return true;
}

} // namespace lx::admin
