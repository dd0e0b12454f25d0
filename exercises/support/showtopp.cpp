/*
 * A frameless notice that tells the pupil some words are still hard, closed by its OK button.
 * SetPracticeListStr loads the practice records into a TPList sorted by ErrorCount. GetTopPWord
 * then compares them against the first MaxWords entries of WordList, so both must be set before it
 * is called. PlaceNotice centres the notice over a form, 200 pixels higher.
 */
#include "exercises/support/showtopp.h"

#include "exercises/support/pictures.h"
#include "foundation/language/plist.h"
#include "foundation/language/xstr.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace lx::exercise {

TShowTopPForm::TShowTopPForm(QWidget *owner)
    : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(u"ShowTopPForm"_s);
    resize(521, 150);
    pnTopPSum = new QFrame(this);
    pnTopPSum->setObjectName(u"pnTopPSum"_s);
    pnTopPSum->setGeometry(0, 0, 521, 150);
    // The outer frame shows the light border, and the inner frame, inset 3 pixels, carries the
    // dark blue face.
    pnTopPSum->setStyleSheet(u"#pnTopPSum { background: #8080FF; border: 3px solid #8080FF; }"_s);
    auto *inner = new QFrame(pnTopPSum);
    inner->setGeometry(3, 3, 515, 144);
    inner->setStyleSheet(u"background: #0000C0;"_s);

    Image3 = new QLabel(inner);
    Image3->setObjectName(u"Image3"_s);
    Image3->setGeometry(17, 27, 48, 46);
    Image3->setScaledContents(true);
    Image3->setPixmap(QPixmap::fromImage(pictures::NoticeIcon()));

    HTMLabel1 = new QLabel(inner);
    HTMLabel1->setObjectName(u"HTMLabel1"_s);
    HTMLabel1->setGeometry(85, 16, 418, 65);
    HTMLabel1->setTextFormat(Qt::RichText);
    HTMLabel1->setWordWrap(true);
    QFont font(u"Tahoma"_s);
    font.setPixelSize(21);
    HTMLabel1->setFont(font);
    HTMLabel1->setStyleSheet(u"color: white; background: transparent;"_s);
    HTMLabel1->setText(u"Sommige woorden vind je nog erg moeilijk.<br>Let goed op bij deze woorden."_s);

    BitBtn1 = new QPushButton(u"OK"_s, inner);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setGeometry(198, 97, 89, 29);
    BitBtn1->setStyleSheet(u"background: #F0F0F0; color: black;"_s);
    connect(BitBtn1, &QPushButton::clicked, this, &TShowTopPForm::btOkTopPSumClick);

    // The notice is sized to its contents: where the text wraps to more lines than the label
    // holds, label, panels and form grow by the difference and the button moves down with it.
    const int extra = HTMLabel1->heightForWidth(HTMLabel1->width()) - HTMLabel1->height();
    // Example: if the text needs 90 pixels instead of 65, extra is 25. The form grows to 175 high
    // and the button moves to y 122.
    if (extra > 0) {
        HTMLabel1->resize(HTMLabel1->width(), HTMLabel1->height() + extra);
        BitBtn1->move(BitBtn1->x(), BitBtn1->y() + extra);
        for (QWidget *w : {static_cast<QWidget *>(inner), static_cast<QWidget *>(pnTopPSum), static_cast<QWidget *>(this)})
            w->resize(w->width(), w->height() + extra);
    }
}

TShowTopPForm::~TShowTopPForm() = default;

void TShowTopPForm::SetPracticeListStr(const QString &value)
{
    FPracticeListStr = value;
    // Each call replaces the previous list.
    PList = std::make_unique<TPList>();
    PList->SetText(value);
    // The list is sorted only when it holds records.
    if (PList->RecordCount() > 0)
        PList->SortList(u"ErrorCount"_s);
}

int TShowTopPForm::GetTopPWord()
{
    TempWordList.clear();
    if (WordList) {
        const qsizetype count = qMin<qsizetype>(MaxWords, WordList->size());
        for (qsizetype i = 0; i < count; ++i)
            TempWordList.append(XStr::ReplaceMarkedText(WordList->at(i), QString()).trimmed());
    }
    // Returns -1 without a list, without records, or when no record's word is among the first
    // MaxWords entries.
    if (!PList || PList->RecordCount() == 0)
        return -1;
    for (int row = PList->RecordCount() - 1; row >= 0; --row) {
        // RP selects the current record before its WordStr is read. The walk runs from the last
        // row of the sorted list to the first, and the first match wins.
        PList->RP = row;
        const int index = static_cast<int>(TempWordList.indexOf(PList->GetValueAsString(u"WordStr"_s).trimmed()));
        if (index >= 0)
            return index;
    }
    return -1;
}

void TShowTopPForm::btOkTopPSumClick()
{
    accept();
}

void PlaceNotice(TShowTopPForm &notice, QWidget *form)
{
    const QRect frame = form->geometry();
    const int left = frame.left() + (frame.width() - notice.width()) / 2;
    // Centred on the form's frame, then raised 200 pixels.
    const int top = frame.top() + (frame.height() - notice.height()) / 2 - 200;
    notice.move(left, top);
}

} // namespace lx::exercise
