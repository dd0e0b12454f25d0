/*
 * Builds the About dialog as a single vertical column. From top to bottom it shows a bold title,
 * the version, the program folder in the platform's separators, the product database's remote
 * name, and three link labels. An OK button accepts the dialog.
 */
#include "admin/start/aboutform.h"

#include "admin/start/mainformlxnet.h"
#include "foundation/helpers/xdos.h"
#include "foundation/settings/databases.h"
#include "platform/db/database.h"
#include "platform/desktop/launch.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lx::admin {

namespace {

// Both the url and the text are HTML-escaped so that characters such as & or < cannot break the
// anchor. The activated link goes to openDocument. The label is the connection's context, so the
// connection ends when the label is destroyed.
QLabel *linkLabel(const QString &name, const QString &url, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(u"<a href=\"%1\">%2</a>"_s.arg(url.toHtmlEscaped(), text.toHtmlEscaped()), parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString &link) { lx::desktop::openDocument(link); });
    return label;
}

} // namespace

// The version is a fixed string.
QString VersionText()
{
    return u"3.0"_s;
}

TAboutForm::TAboutForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"AboutForm"_s);
    setWindowTitle(u"Over Lexvane 3"_s);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(u"<b>Lexvane 3</b>"_s, this);
    layout->addWidget(title);
    lbVersion = new QLabel(u"Versie: "_s + VersionText(), this);
    lbVersion->setObjectName(u"lbVersion"_s);
    layout->addWidget(lbVersion);
    Label9 = new QLabel(QDir::toNativeSeparators(XDos::MainDir()), this);
    Label9->setObjectName(u"Label9"_s);
    layout->addWidget(Label9);
    // When no database is registered under the product alias, the label stays empty.
    lx::db::TDatabase *product = lx::db::TSession::Default().FindDatabase(Aliases::Product);
    lbDatabase = new QLabel(product ? product->RemoteDatabase() : QString(), this);
    lbDatabase->setObjectName(u"lbDatabase"_s);
    layout->addWidget(lbDatabase);
    lbHomePage = linkLabel(u"lbHomePage"_s, kMakerSite, kMakerSite, this);
    layout->addWidget(lbHomePage);
    // Both mail labels use the same mailto address; the first shows a sentence and the second
    // shows the address itself.
    lbMail = linkLabel(u"lbMail"_s, u"mailto:"_s + kMakerMail, u"Stuur ons een e-mail"_s, this);
    layout->addWidget(lbMail);
    lbMail2 = linkLabel(u"lbMail2"_s, u"mailto:"_s + kMakerMail, kMakerMail, this);
    layout->addWidget(lbMail2);
    auto *ok = new QPushButton(u"OK"_s, this);
    ok->setObjectName(u"btOK"_s);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

} // namespace lx::admin
