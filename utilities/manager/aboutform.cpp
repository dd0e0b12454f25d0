/*
 * Builds a dialog that shows a bold title, a version, a help text, a link to the web page and a
 * mail link in a grid. Activating either link hands its URL to the desktop launcher. The close
 * button accepts the dialog.
 */
#include "utilities/manager/aboutform.h"

#include "platform/desktop/launch.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace Zandor {

namespace {
// The maker's web page and mail address.
const QString HomePage = u"https://www.quintavo.nl"_s;
const QString MailAddress = u"helpdesk@quintavo.nl"_s;
}

TAboutForm::TAboutForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"AboutForm"_s);
    setWindowTitle(u"Informatie Zandor Software Centrale Database"_s);
    auto *layout = new QGridLayout(this);
    auto *title = new QLabel(u"Zandor Centrale Leerlingendatabase"_s, this);
    QFont font = title->font();
    font.setBold(true);
    // The title is four points larger than the label's default font.
    font.setPointSize(font.pointSize() + 4);
    title->setFont(font);
    // The title spans both columns of row 0, and every later row puts a caption in column 0 and a
    // value in column 1.
    layout->addWidget(title, 0, 0, 1, 2);
    layout->addWidget(new QLabel(u"Versie:"_s, this), 1, 0);
    auto *version = new QLabel(u"3.0"_s, this);
    version->setObjectName(u"lbVersion"_s);
    layout->addWidget(version, 1, 1);
    auto *text = new QLabel(u"Voor de helpdesk en informatie met betrekking tot de centrale database klikt u op "
                            u"onderstaand internetadres."_s,
                            this);
    text->setWordWrap(true);
    layout->addWidget(text, 2, 0, 1, 2);
    layout->addWidget(new QLabel(u"Homepage:"_s, this), 3, 0);
    // The one %1 fills both the href and the shown text, so the link shows the address it opens.
    auto *home = new QLabel(u"<a href=\"%1\">%1</a>"_s.arg(HomePage), this);
    home->setObjectName(u"lbHomePage"_s);
    layout->addWidget(home, 3, 1);
    layout->addWidget(new QLabel(u"E-mail:"_s, this), 4, 0);
    // The href carries the mailto: prefix so the launcher treats it as a mail address, while the
    // shown text is the bare address.
    auto *mail = new QLabel(u"<a href=\"mailto:%1\">%1</a>"_s.arg(MailAddress), this);
    mail->setObjectName(u"lbMail"_s);
    layout->addWidget(mail, 4, 1);
    // With the labels left at their default of not opening links themselves, linkActivated hands
    // over the href (for the mail label, the mailto URL), and opening it is left to the desktop
    // launcher.
    for (QLabel *link : {home, mail})
        connect(link, &QLabel::linkActivated, this, [](const QString &url) { lx::desktop::openDocument(url); });
    auto *close = new QPushButton(u"&Afsluiten"_s, this);
    close->setObjectName(u"CloseButton"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The close button sits right-aligned under the values in the last row.
    layout->addWidget(close, 5, 1, Qt::AlignRight);
}

} // namespace Zandor
