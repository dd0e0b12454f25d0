/*
 * Builds and runs the modal balloon that explains a spelling mistake. CheckSpelling classifies a
 * copy of the typed word; for a mistake, ShowSpellingError places a TViewSpellingErrorForm
 * relative to the asking form, fills in the marked word with SetUserStr and the explanation with
 * ChooseRemark, then blocks in exec until a click or key accepts it. The module variant opens the
 * SPELLING and REMARKS tables read-only; the home variant opens none and falls back on
 * BuiltInRemark. DoorTimer starts when the popup is shown and, after ten ticks, makes the continue
 * arrow blink.
 */
#include "exercises/support/vserror.h"

#include "exercises/support/clickimage.h"
#include "exercises/support/modulesession.h"
#include "exercises/support/pictures.h"
#include "foundation/cells/wordbankcell.h"
#include "platform/ui/contentmask.h"
#include "platform/db/table.h"

#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace lx::exercise {

namespace {

QFont arial(int pixels)
{
    QFont font(u"Arial"_s);
    font.setPixelSize(pixels);
    return font;
}

QLabel *wordLabel(QWidget *parent, const QString &name, int top)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(arial(29));
    label->move(0, top);
    return label;
}

// Sizes and places of the two variants.
struct PopupLayout
{
    QSize client;
    QRect balloon;
    QRect errorLabel;
    int errorFont;
    int wordTop;
    QPoint arrow;
    QPoint exit;
};

const PopupLayout &layoutOf(TPopupVariant variant)
{
    static const PopupLayout module{{465, 210}, {-2, -2, 443, 195}, {18, 17, 385, 67}, 19, 82,
                                    {366, 134}, {383, 126}};
    // The text keeps clear of the balloon's rounded corner.
    static const PopupLayout home{{318, 133}, {-2, -2, 311, 132}, {18, 8, 270, 36}, 15, 43,
                                  {249, 82}, {266, 74}};
    // Any variant other than Home gets the module layout.
    return variant == TPopupVariant::Home ? home : module;
}

} // namespace

QString BuiltInRemark(TSpellingError kind)
{
    // seNoMistake has no text and returns an empty string.
    switch (kind) {
    case TSpellingError::seLetterTooFew: return u"Je hebt een letter te weinig getypt"_s;
    case TSpellingError::seLetterTooMany: return u"Je hebt een letter teveel getypt"_s;
    case TSpellingError::seLettersTurned: return u"Je hebt twee letters omgedraaid"_s;
    case TSpellingError::seLetterWrong: return u"Je hebt een letter verkeerd getypt"_s;
    case TSpellingError::seUnrecognizedMistake: return u"Je hebt een fout gemaakt"_s;
    case TSpellingError::seNoMistake: break;
    }
    return {};
}

TViewSpellingErrorForm::TViewSpellingErrorForm(QWidget *owner, TPopupVariant variant)
    : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog)
    , FVariant(variant)
{
    const PopupLayout &layout = layoutOf(variant);
    setObjectName(u"ViewSpellingErrorForm"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(layout.client);

    TextBalloon = new lx::cells::TWordBankCell(this);
    TextBalloon->setObjectName(u"TextBalloon"_s);
    TextBalloon->setGeometry(layout.balloon);
    TextBalloon->SetTransparentBackColor(true);
    TextBalloon->SetLineStyle(lx::cells::psClear);
    TextBalloon->SetStretchPicture(true);
    TextBalloon->SetPicture(pictures::Balloon(layout.balloon.width(), layout.balloon.height()));
    TextBalloon->setCursor(Qt::PointingHandCursor);
    // Clicking the balloon, the arrow or the exit button all accept, which ends exec.
    TextBalloon->OnClick = [this](lx::cells::TWordBankCell *) { accept(); };

    ErrorStrLabel = new QLabel(this);
    ErrorStrLabel->setObjectName(u"ErrorStrLabel"_s);
    ErrorStrLabel->setGeometry(layout.errorLabel);
    ErrorStrLabel->setWordWrap(true);
    ErrorStrLabel->setFont(arial(layout.errorFont));
    ErrorStrLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    UserStrLabel = wordLabel(this, u"UserStrLabel"_s, layout.wordTop);
    MarkLabel = wordLabel(this, u"MarkLabel"_s, layout.wordTop);
    // The label paints its Window colour only when it fills its own background. Placed over
    // UserStrLabel, it shows the marked part on yellow.
    MarkLabel->setAutoFillBackground(true);
    QPalette yellow = MarkLabel->palette();
    yellow.setColor(QPalette::Window, Qt::yellow);
    MarkLabel->setPalette(yellow);
    // This label is never shown; it only measures the text before the mark in the same font as the
    // word.
    MetricsLabel = wordLabel(this, u"MetricsLabel"_s, layout.wordTop);
    MetricsLabel->hide();

    imArrow = new TClickImage(this);
    imArrow->setObjectName(u"imArrow"_s);
    imArrow->SetImage(pictures::ContinueArrow());
    imArrow->move(layout.arrow);
    imArrow->OnClick = [this] { accept(); };
    imExit = new TClickImage(this);
    imExit->setObjectName(u"imExit"_s);
    imExit->SetImage(pictures::ExitButton());
    imExit->move(layout.exit);
    imExit->OnClick = [this] { accept(); };

    DoorTimer = new QTimer(this);
    DoorTimer->setInterval(1000);
    connect(DoorTimer, &QTimer::timeout, this, &TViewSpellingErrorForm::DoorTimerTimer);
    new lx::ui::ContentMask(this);

    // At home there is no product database: the built-in texts explain the mistakes.
    if (variant == TPopupVariant::Home)
        return;
    // Both tables are opened read-only. If either fails to become active, ChooseRemark uses the
    // built-in text.
    tbSpelling = std::make_unique<lx::db::TTable>(u"Lexvane"_s, u"SPELLING"_s);
    tbSpelling->SetSession(ModuleSession());
    tbSpelling->SetReadOnly(true);
    tbSpelling->SetIndexFieldNames(u"UserStr"_s);
    tbSpelling->Open();
    tbRemarks = std::make_unique<lx::db::TTable>(u"Lexvane"_s, u"REMARKS"_s);
    tbRemarks->SetSession(ModuleSession());
    tbRemarks->SetReadOnly(true);
    tbRemarks->SetIndexFieldNames(u"Remark"_s);
    tbRemarks->Open();
}

TViewSpellingErrorForm::~TViewSpellingErrorForm()
{
    // The timer is stopped before the tables close and the children are destroyed.
    DoorTimer->stop();
    if (tbSpelling && tbSpelling->Active())
        tbSpelling->Close();
    if (tbRemarks && tbRemarks->Active())
        tbRemarks->Close();
}

void TViewSpellingErrorForm::ChooseRemark(const QString &expected, TSpellingError kind)
{
    // In the home variant both tables are null, so this branch always uses the built-in text.
    if (!tbSpelling || !tbSpelling->Active() || !tbRemarks || !tbRemarks->Active()) {
        ErrorStrLabel->setText(BuiltInRemark(kind));
        return;
    }
    RemarkSource source;
    source.spellingRemark = [this](const QString &key) -> std::optional<int> {
        if (!tbSpelling->FindKey({key}))
            return std::nullopt;
        // The index may ignore case; the key of a mistake does not.
        if (tbSpelling->FieldByName(u"UserStr"_s).AsString() != key)
            return std::nullopt;
        return tbSpelling->FieldByName(u"Remark"_s).AsInteger();
    };
    source.remarkText = [this](int remark) -> std::optional<QString> {
        if (!tbRemarks->FindKey({remark}))
            return std::nullopt;
        return tbRemarks->FieldByName(u"RemarkStr"_s).AsString();
    };
    // The key is built from FUserStr, so SetUserStr must run first, as it does in
    // ShowSpellingError. When no remark is found, the label keeps its current text.
    if (const auto text = LookUpRemark(source, SpellingKey(expected, FUserStr), kind))
        ErrorStrLabel->setText(*text);
}

void TViewSpellingErrorForm::SetUserStr(const QString &value)
{
    FUserStr = value;
    // Example: "ho*n*d" shows "hond"; before is "ho" and marked is "n". The yellow label then
    // starts at the word's x plus the width of "ho", right over the "n".
    const MarkedParts parts = SplitMarkedAnswer(value);
    UserStrLabel->setText(parts.shown);
    UserStrLabel->adjustSize();
    // The word is centred horizontally in the popup, and the mark is placed relative to that
    // position.
    UserStrLabel->move(width() / 2 - UserStrLabel->width() / 2, UserStrLabel->y());
    MarkLabel->setText(parts.marked);
    MarkLabel->adjustSize();
    MetricsLabel->setText(parts.before);
    const int offset = parts.before.isEmpty()
                           ? 0
                           : MetricsLabel->fontMetrics().horizontalAdvance(parts.before);
    MarkLabel->move(UserStrLabel->x() + offset, UserStrLabel->y());
    // With no marked part, the yellow label stays hidden.
    MarkLabel->setVisible(!parts.marked.isEmpty());
    FBlinkCount = 0;
}

void TViewSpellingErrorForm::ShowAsMessage(const QString &text)
{
    ErrorStrLabel->setText(text);
    ErrorStrLabel->move(ErrorStrLabel->x(), 16);
    // An empty string clears the word, so only the message text remains.
    SetUserStr(QString());
    MarkLabel->hide();
}

void TViewSpellingErrorForm::DoorTimerTimer()
{
    // For the first ten ticks (one second each) nothing changes. After that, the arrow's
    // visibility toggles every 400 ms.
    ++FBlinkCount;
    if (FBlinkCount > 10) {
        imArrow->setVisible(imArrow->isHidden());
        DoorTimer->setInterval(400);
    }
}

void TViewSpellingErrorForm::showEvent(QShowEvent *event)
{
    // The count is reset on every show, so each showing waits the full ten ticks before blinking.
    FBlinkCount = 0;
    DoorTimer->start();
    QDialog::showEvent(event);
}

void TViewSpellingErrorForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        hide();
        accept();
        return;
    }
    // Escape is swallowed, so it neither rejects nor closes the popup; the pupil must confirm.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void TViewSpellingErrorForm::mousePressEvent(QMouseEvent *event)
{
    // A press anywhere in the popup closes it.
    DoorTimer->stop();
    hide();
    accept();
    QDialog::mousePressEvent(event);
}

// The place is the asking form's, whatever window is active: with none active, or another, the
// popup would stand at that window's (x, y) or the screen's, away from the word it explains.
void ShowSpellingError(QWidget *form, int x, int y, const QString &marked, const QString &expected,
                       TSpellingError kind, TPopupVariant variant)
{
    // The popup lives on the stack. exec blocks until it is accepted, and the destructor then
    // stops the timer and closes the tables.
    TViewSpellingErrorForm popup(form, variant);
    popup.move(form->mapToGlobal(QPoint(x, y)));
    popup.SetUserStr(marked);
    popup.ChooseRemark(expected, kind);
    popup.exec();
}

TSpellingError CheckSpelling(QWidget *form, int x, int y, const QString &typed, const QString &expected,
                             TPopupVariant variant)
{
    // ClassifySpellingError rewrites its argument into the marked answer, so the caller's typed
    // word stays as it was.
    QString marked = typed;
    const TSpellingError kind = ClassifySpellingError(marked, expected);
    if (kind != TSpellingError::seNoMistake)
        ShowSpellingError(form, x, y, marked, expected, kind, variant);
    return kind;
}

void ShowMessageWindow(QWidget *form, int x, int y, const QString &text)
{
    // This always uses the Home variant, so no table is opened for a plain message.
    TViewSpellingErrorForm popup(form, TPopupVariant::Home);
    popup.move(form->mapToGlobal(QPoint(x, y)));
    popup.ShowAsMessage(text);
    popup.exec();
}

} // namespace lx::exercise
