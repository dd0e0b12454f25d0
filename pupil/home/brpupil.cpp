/*
 * Builds the pupil-settings dialog in code, with every widget at a fixed position: the pupil's
 * name in bold, one caption and value label per norm, and a slider for the flash time. Fill copies
 * a pupil record into the labels and the slider. The slider works in tenths of a second from 1 to
 * 30, and FlashTime turns its value back into seconds. Every slider change rewrites the text next
 * to it, and OK accepts the dialog so the caller can read FlashTime afterwards.
 */
#include "pupil/home/brpupil.h"

#include "platform/text/numbers.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>

using namespace Qt::StringLiterals;

namespace lx::home {

TBrPupilForm::TBrPupilForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"BrPupilForm"_s);
    setWindowTitle(u"Leerlinginstellingen"_s);
    setFixedSize(420, 330);

    lbName = new QLabel(this);
    lbName->setObjectName(u"lbName"_s);
    lbName->setGeometry(16, 12, 380, 24);
    QFont bold = lbName->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    lbName->setFont(bold);

    // Each row names the member its value label is stored in. Captions stand at x 16 and values at
    // x 290, 28 px apart from y 48, so after the five rows top is 188 and the flash-time block
    // goes below that.
    const struct
    {
        QLabel **label;
        const char16_t *name;
        QString caption;
    } norms[] = {
        {&lbNorm7, u"lbNorm7", u"\"Op en neer\""_s},
        {&lbNorm9, u"lbNorm9", u"\"Vind het woord\""_s},
        {&lbNorm12, u"lbNorm12", u"\"Vind de lettergreep\""_s},
        {&lbNorm14, u"lbNorm14", u"\"Vind het woord\""_s},
        {&lbNorm15, u"lbNorm15", u"\"Typ de woorden na\":"_s},
    };
    int top = 48;
    for (const auto &norm : norms) {
        auto *caption = new QLabel(norm.caption, this);
        caption->setGeometry(16, top, 260, 22);
        *norm.label = new QLabel(this);
        (*norm.label)->setObjectName(QString::fromUtf16(norm.name));
        (*norm.label)->setGeometry(290, top, 100, 22);
        top += 28;
    }

    auto *flashCaption = new QLabel(u"Pelmoduur bij \"Typ de woorden na\":"_s, this);
    flashCaption->setGeometry(16, top + 8, 380, 22);
    tbPelmoDuur = new QSlider(Qt::Horizontal, this);
    tbPelmoDuur->setObjectName(u"tbPelmoDuur"_s);
    // Tenths of a second: 1 to 30 is 0.1 to 3 seconds.
    tbPelmoDuur->setRange(1, 30);
    tbPelmoDuur->setTickPosition(QSlider::TicksBothSides);
    tbPelmoDuur->setTickInterval(2);
    tbPelmoDuur->setGeometry(16, top + 34, 290, 36);
    lbPelmoDuur = new QLabel(this);
    lbPelmoDuur->setObjectName(u"lbPelmoDuur"_s);
    lbPelmoDuur->setGeometry(316, top + 40, 90, 22);
    connect(tbPelmoDuur, &QSlider::valueChanged, this, &TBrPupilForm::tbPelmoDuurChange);

    OKButton = new QPushButton(u"OK"_s, this);
    OKButton->setObjectName(u"OKButton"_s);
    OKButton->setDefault(true);
    OKButton->setGeometry(320, 290, 85, 28);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TBrPupilForm::Fill(const PupilDat::TPupilRecord &record)
{
    lbName->setText(record.Name);
    lbNorm7->setText(QString::number(record.Ex7PercCorrect) + u'%');
    lbNorm9->setText(QString::number(record.Ex9PercCorrect) + u'%');
    lbNorm12->setText(QString::number(record.Ex12PercCorrect) + u'%');
    lbNorm14->setText(QString::number(record.Ex14PercCorrect) + u'%');
    // The last norm row, "Typ de woorden na", shows the Ex8 percentage, the same field KindNorm
    // uses for kind 15.
    lbNorm15->setText(QString::number(record.Ex8PercCorrect) + u'%');
    // Seconds become tenths rounded by roundHalfEven, and setValue keeps the result within 1 to
    // 30. For example, 0.8 s gives 8, and a time of 0 shows as 1.
    tbPelmoDuur->setValue(static_cast<int>(lx::roundHalfEven(record.Ex8FlashTime * 10)));
    // Called directly because setValue emits valueChanged only when the value actually changes: a
    // record whose time equals the slider's current value would otherwise leave the label empty.
    tbPelmoDuurChange();
}

double TBrPupilForm::FlashTime() const
{
    return tbPelmoDuur->value() / 10.0;
}

QString TBrPupilForm::FlashTimeText(int tenths)
{
    // Whole seconds print without decimals and others with one: 20 tenths gives "2 sec.", and 15
    // gives 1.5 written by dutchNumber with one decimal.
    const QString number = tenths % 10 == 0 ? QString::number(tenths / 10) : lx::dutchNumber(tenths / 10.0, 1);
    return number + u" sec."_s;
}

void TBrPupilForm::tbPelmoDuurChange()
{
    lbPelmoDuur->setText(FlashTimeText(tbPelmoDuur->value()));
}

} // namespace lx::home
