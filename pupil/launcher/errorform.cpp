/*
 * Builds a fixed-size dialog with a caption, a read-only 16-pixel Arial text box and an OK button
 * that closes it. ShowWrongWords fills the box with the words WrongWords takes from a turn's
 * report, one per line, and ends with Footer.
 */
#include "pupil/launcher/errorform.h"

#include "pupil/launcher/progressadvice.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace lx::pupil {

// The customize hint with only the title hint gives a title bar without close, minimise or
// maximise buttons, which leaves OK as the visible way out.
TErrorForm::TErrorForm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(u"ErrorForm"_s);
    setWindowTitle(u"Foutenoverzicht"_s);
    setFixedSize(522, 261);
    Label1 = new QLabel(u"Woorden die je fout hebt gemaakt:"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setGeometry(12, 8, 400, 20);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setGeometry(12, 30, 498, 186);
    Memo1->setReadOnly(true);
    QFont font(u"Arial"_s);
    font.setPixelSize(16);
    Memo1->setFont(font);
    btOK = new QPushButton(u"OK"_s, this);
    btOK->setObjectName(u"btOK"_s);
    btOK->setGeometry(410, 224, 100, 28);
    connect(btOK, &QPushButton::clicked, this, &QDialog::close);
}

// Appends to what Memo1 already holds, so a second call adds a second list and footer below the
// first.
void TErrorForm::ShowWrongWords(const QString &report)
{
    for (const QString &word : WrongWords(report))
        Memo1->appendPlainText(word);
    Memo1->appendPlainText(Footer);
}

} // namespace lx::pupil
