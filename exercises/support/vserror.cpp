#include "exercises/support/vserror.h"

#include "exercises/support/clickimage.h"
#include "exercises/support/modulesession.h"
#include "exercises/support/pictures.h"
#include "foundation/cells/wordbankcell.h"
#include "platform/db/table.h"

#include <QApplication>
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

} // namespace

TViewSpellingErrorForm::TViewSpellingErrorForm(QWidget *owner)
    : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(u"ViewSpellingErrorForm"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(465, 210);

    TextBalloon = new lx::cells::TWordBankCell(this);
    TextBalloon->setObjectName(u"TextBalloon"_s);
    TextBalloon->setGeometry(-2, -2, 443, 195);
    TextBalloon->SetTransparentBackColor(true);
    TextBalloon->SetLineStyle(lx::cells::psClear);
    TextBalloon->SetStretchPicture(true);
    TextBalloon->SetPicture(pictures::Balloon(443, 195));
    TextBalloon->setCursor(Qt::PointingHandCursor);
    TextBalloon->OnClick = [this](lx::cells::TWordBankCell *) { accept(); };

    ErrorStrLabel = new QLabel(this);
    ErrorStrLabel->setObjectName(u"ErrorStrLabel"_s);
    ErrorStrLabel->setGeometry(18, 17, 385, 67);
    ErrorStrLabel->setWordWrap(true);
    ErrorStrLabel->setFont(arial(19));
    ErrorStrLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    UserStrLabel = wordLabel(this, u"UserStrLabel"_s, 82);
    MarkLabel = wordLabel(this, u"MarkLabel"_s, 82);
    MarkLabel->setAutoFillBackground(true);
    QPalette yellow = MarkLabel->palette();
    yellow.setColor(QPalette::Window, Qt::yellow);
    MarkLabel->setPalette(yellow);
    MetricsLabel = wordLabel(this, u"MetricsLabel"_s, 82);
    MetricsLabel->hide();

    imArrow = new TClickImage(this);
    imArrow->setObjectName(u"imArrow"_s);
    imArrow->SetImage(pictures::ContinueArrow());
    imArrow->move(366, 134);
    imArrow->OnClick = [this] { accept(); };
    imExit = new TClickImage(this);
    imExit->setObjectName(u"imExit"_s);
    imExit->SetImage(pictures::ExitButton());
    imExit->move(383, 126);
    imExit->OnClick = [this] { accept(); };

    DoorTimer = new QTimer(this);
    DoorTimer->setInterval(1000);
    connect(DoorTimer, &QTimer::timeout, this, &TViewSpellingErrorForm::DoorTimerTimer);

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
    DoorTimer->stop();
    tbSpelling->Close();
    tbRemarks->Close();
}

void TViewSpellingErrorForm::ChooseRemark(const QString &expected, TSpellingError kind)
{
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
    if (const auto text = LookUpRemark(source, SpellingKey(expected, FUserStr), kind))
        ErrorStrLabel->setText(*text);
}

void TViewSpellingErrorForm::SetUserStr(const QString &value)
{
    FUserStr = value;
    const MarkedParts parts = SplitMarkedAnswer(value);
    UserStrLabel->setText(parts.shown);
    UserStrLabel->adjustSize();
    UserStrLabel->move(width() / 2 - UserStrLabel->width() / 2, UserStrLabel->y());
    MarkLabel->setText(parts.marked);
    MarkLabel->adjustSize();
    MetricsLabel->setText(parts.before);
    const int offset = parts.before.isEmpty()
                           ? 0
                           : MetricsLabel->fontMetrics().horizontalAdvance(parts.before);
    MarkLabel->move(UserStrLabel->x() + offset, UserStrLabel->y());
    MarkLabel->setVisible(!parts.marked.isEmpty());
    FBlinkCount = 0;
}

void TViewSpellingErrorForm::DoorTimerTimer()
{
    ++FBlinkCount;
    if (FBlinkCount > 10) {
        imArrow->setVisible(imArrow->isHidden());
        DoorTimer->setInterval(400);
    }
}

void TViewSpellingErrorForm::showEvent(QShowEvent *event)
{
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
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void TViewSpellingErrorForm::mousePressEvent(QMouseEvent *event)
{
    DoorTimer->stop();
    hide();
    accept();
    QDialog::mousePressEvent(event);
}

void ShowSpellingError(int x, int y, const QString &marked, const QString &expected, TSpellingError kind)
{
    QWidget *active = QApplication::activeWindow();
    TViewSpellingErrorForm popup(active);
    popup.move(active ? active->mapToGlobal(QPoint(x, y)) : QPoint(x, y));
    popup.SetUserStr(marked);
    popup.ChooseRemark(expected, kind);
    popup.exec();
}

TSpellingError CheckSpelling(int x, int y, const QString &typed, const QString &expected)
{
    QString marked = typed;
    const TSpellingError kind = ClassifySpellingError(marked, expected);
    if (kind != TSpellingError::seNoMistake)
        ShowSpellingError(x, y, marked, expected, kind);
    return kind;
}

} // namespace lx::exercise
