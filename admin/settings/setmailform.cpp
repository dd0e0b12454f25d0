/*
 * Runs the e-mail settings dialog: it builds the account fields and the post-office tick, and
 * fills them once from the mail ini file, CFG and this computer's mark in lexvane.ini. Each value
 * shown is kept as a baseline, in m_shownAccount and m_shownMark. OK and Test compare the form
 * against these baselines, so a field is stored only over the value the form showed. When another
 * user changed the same field meanwhile, the field is refused and shown as it is now stored. OK
 * first checks the mark, then saves the account, then writes the mark, so a refusal at any step
 * stores nothing after it.
 */
#include "admin/settings/setmailform.h"

#include "admin/settings/mailsettings.h"
#include "foundation/helpers/xdos.h"
#include "foundation/settings/settings.h"
#include "platform/desktop/launch.h"
#include "platform/mail/mailstatus.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lx::admin {

namespace {

// Used both as the caption of the address prompt and as the first argument of SendMail.
const QString kTestCaption = u"Test Rapportage Lexvane"_s;

// Word wrap lets the long explanatory sentences fit the group box width instead of widening the
// dialog.
QLabel *textLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QLineEdit *edit(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

} // namespace

TSetMailForm::TSetMailForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"SetMailForm"_s);
    setWindowTitle(u"Instellingen e-mail"_s);
    BuildForm();
}

TSetMailForm::~TSetMailForm() = default;

void TSetMailForm::BuildForm()
{
    auto *layout = new QVBoxLayout(this);

    auto *account = new QGroupBox(u"Email account"_s, this);
    auto *accountLayout = new QVBoxLayout(account);
    auto *fields = new QFormLayout;
    edHost = edit(u"edHost"_s, account);
    edPort = edit(u"edPort"_s, account);
    // Start value only: ShowAccount overwrites it, so 25 stays only when the stored account could
    // not be shown.
    edPort->setText(u"25"_s);
    edUserName = edit(u"edUserName"_s, account);
    edPassWord = edit(u"edPassWord"_s, account);
    edPassWord->setEchoMode(QLineEdit::Password);
    // The buddy lets a label's "&" mnemonic move focus to its field; "Wachtwoord:" has no "&", so
    // it gets no mnemonic.
    const auto addRow = [&](const QString &caption, QLineEdit *field) {
        auto *label = new QLabel(caption, account);
        label->setBuddy(field);
        fields->addRow(label, field);
    };
    addRow(u"&Host:"_s, edHost);
    addRow(u"&Poort:"_s, edPort);
    addRow(u"&Gebruikersnaam:"_s, edUserName);
    addRow(u"Wachtwoord:"_s, edPassWord);
    accountLayout->addLayout(fields);
    cbVerificatie = new QCheckBox(u"Voor deze server is verificatie verplicht"_s, account);
    cbVerificatie->setObjectName(u"cbVerificatie"_s);
    accountLayout->addWidget(cbVerificatie);
    accountLayout->addWidget(textLabel(u"Deze gegevens van het e-mailaccount vult de systeembeheerder eenmalig in. "
                                       u"Het adres waar het rapport van een groep naartoe gaat, stelt u per groep in "
                                       u"in de centrale leerlingendatabase."_s,
                                       account));
    layout->addWidget(account);

    auto *postOffice = new QGroupBox(u"Postkantoor"_s, this);
    auto *postLayout = new QVBoxLayout(postOffice);
    postLayout->addWidget(textLabel(u"Minstens één computer in het netwerk moet het postkantoor zijn. Die computer "
                                    u"verstuurt de rapporten en moet daarom regelmatig gebruikt worden."_s,
                                    postOffice));
    cbUseAsPostOffice = new QCheckBox(u"Deze computer als postkantoor gebruiken"_s, postOffice);
    cbUseAsPostOffice->setObjectName(u"cbUseAsPostOffice"_s);
    postLayout->addWidget(cbUseAsPostOffice);
    layout->addWidget(postOffice);

    auto *buttons = new QHBoxLayout;
    // Auto-default is off, so Enter in a line edit presses only btOK, the explicit default, and
    // not the Test or Help button that last had focus.
    const auto button = [&](QPushButton *&member, const QString &name, const QString &text) {
        member = new QPushButton(text, this);
        member->setObjectName(name);
        member->setAutoDefault(false);
        buttons->addWidget(member);
    };
    button(btTest, u"btTest"_s, u"&Test"_s);
    button(btHelp, u"btHelp"_s, u"&Help"_s);
    buttons->addStretch();
    button(btOK, u"btOK"_s, u"OK"_s);
    button(btCancel, u"btCancel"_s, u"&Annuleren"_s);
    btOK->setDefault(true);
    layout->addLayout(buttons);

    connect(btTest, &QPushButton::clicked, this, &TSetMailForm::btTestClick);
    connect(btHelp, &QPushButton::clicked, this, [] { XDos::StartHelpProgram(); });
    connect(btOK, &QPushButton::clicked, this, &TSetMailForm::btOKClick);
    // Cancel stores nothing; every write happens in btOKClick or through the save in btTestClick.
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSetMailForm::showEvent(QShowEvent *event)
{
    // Loads only on the first show that the application itself asked for, so a later show from the
    // window system does not overwrite what she has typed.
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        ShowSettings();
    }
    QDialog::showEvent(event);
}

void TSetMailForm::ShowSettings()
{
    // When the account cannot be read, ShowAccount is not reached: the edits keep their start
    // values and m_shownAccount stays null.
    lx::ui::runGuarded([this] {
        ShowAccount(LoadMailSettings(MailIniPath()));
        return true;
    });
    cbUseAsPostOffice->setChecked(CFG.UseAsPostOffice);
    lx::ui::runGuarded([this] {
        // Pairs the mark as read now with the tick as shown; btOKClick asks this pair whether the
        // tick changed here and whether the mark changed elsewhere.
        m_shownMark = {ReadPostOfficeMark(LexvaneIniPath(), XDos::GetComputerName()), CFG.UseAsPostOffice};
        return true;
    });
}

void TSetMailForm::ShowAccount(const TMailSettings &settings)
{
    edHost->setText(settings.host);
    edPort->setText(settings.port);
    edUserName->setText(settings.userName);
    edPassWord->setText(settings.password);
    cbVerificatie->setChecked(settings.verificatie);
    // Every later save compares the entered fields against this copy, so it must always match what
    // the edits showed when loaded or stored.
    m_shownAccount = std::make_unique<TMailSettings>(settings);
}

TMailSettings TSetMailForm::EnteredSettings() const
{
    TMailSettings settings;
    settings.host = edHost->text();
    settings.port = edPort->text();
    settings.userName = edUserName->text();
    settings.verificatie = cbVerificatie->isChecked();
    settings.password = edPassWord->text();
    return settings;
}

bool TSetMailForm::SaveMailSettings()
{
    // A file that could not be read left the form as it starts.
    const TMailSettings shown = m_shownAccount ? *m_shownAccount : TMailSettings{};
    // SaveMailChanges receives the baseline and the entered values; its result carries what is
    // stored now and the captions of fields refused because another user changed them.
    const TMailSaveResult result = SaveMailChanges(MailIniPath(), shown, EnteredSettings());
    if (result.changedElsewhere.isEmpty()) {
        // What another user stored meanwhile in the fields she left alone shows too.
        ShowAccount(result.stored);
        return true;
    }
    // Only the refused fields show as stored now; her other changes stay in the form.
    const TMailSettings entered = EnteredSettings();
    // Read before ShowAccount overwrites the edits. Example: she changed host and port, another
    // user changed the port; the form keeps her host and shows the stored port.
    ShowAccount(WithRefusedAsStored(entered, result));
    // Must follow ShowAccount, whose copy would count her unsaved host as stored; with only the
    // refused port rebased, a second OK stores her host.
    m_shownAccount = std::make_unique<TMailSettings>(WithRefusedAsStored(shown, result));
    TellRefused(result.changedElsewhere);
    return false;
}

void TSetMailForm::TellRefused(const QStringList &captions)
{
    // Chooses Dutch singular or plural. The one caption "Postkantoor" gives "het veld Postkantoor
    // ... het ... is"; two captions give "de velden A en B ... ze ... zijn". Both callers pass at
    // least one caption.
    const bool one = captions.size() == 1;
    lx::ui::information(
        u"Een andere gebruiker heeft %1 intussen gewijzigd; u ziet %2 zoals %2 nu %3 opgeslagen. Typ uw wijziging "
        u"opnieuw. Er is niets opgeslagen."_s
            .arg(one ? u"het veld %1"_s.arg(captions.first()) : u"de velden %1"_s.arg(captions.join(u" en "_s)),
                 one ? u"het"_s : u"ze"_s, one ? u"is"_s : u"zijn"_s),
        this);
}

void TSetMailForm::btOKClick()
{
    // The dialog closes only when the whole sequence returned true; each refusal returns false and
    // leaves it open.
    const bool saved = lx::ui::runGuarded([this] {
        const QString computer = XDos::GetComputerName();
        const bool mark = cbUseAsPostOffice->isChecked();
        const bool markChanged = m_shownMark.ChangedHere(mark);
        const QString markNow = ReadPostOfficeMark(LexvaneIniPath(), computer);
        // Refused only when both hold: she changed the tick, and the mark differs from the one
        // read at show time. An untouched tick is never a conflict.
        if (markChanged && m_shownMark.ChangedElsewhere(markNow)) {
            // Refused before anything is stored; her changes of the account stay in the form.
            cbUseAsPostOffice->setChecked(markNow == u"1"_s);
            m_shownMark = {markNow, cbUseAsPostOffice->isChecked()};
            TellRefused({u"Postkantoor"_s});
            return false;
        }
        // The account is saved before the mark is written, so a refused account field leaves the
        // mark unwritten too.
        if (!SaveMailSettings())
            return false;
        // A tick left alone keeps what another user stored; a computer without a mark gets it.
        if (markChanged || markNow.isEmpty())
            WritePostOfficeMark(LexvaneIniPath(), computer, mark);
        // CFG follows only a tick changed here; a tick left alone keeps its value.
        if (markChanged)
            CFG.UseAsPostOffice = mark;
        Misc::WriteRegistry();
        return true;
    });
    if (saved)
        accept();
}

void TSetMailForm::btTestClick()
{
    lx::ui::runGuarded([this] {
        // The test sends with the settings stored in the mail ini file, so the entered settings
        // are saved first; a refused field cancels the test.
        if (!SaveMailSettings())
            return false;
        // The last address is offered again for the next test while this dialog lives.
        QString address = m_lastTestAddress;
        if (!lx::ui::inputQuery(kTestCaption, u"Naar welk emailadres moet ik een testberichtje sturen?"_s, address,
                                this))
            return false;
        m_lastTestAddress = address;
        const QString body = u"Dit is een test.\r\n"_s;
        // The guard frees the mail DLL on every way out, the early return after a failed load
        // included.
        const auto unload = qScopeGuard([] { XDos::FreeMailDll(); });
        XDos::LoadMailDll();
        if (!XDos::MailDllLoaded())
            return false; // the loader has shown why
        const int status = XDos::SendMail(kTestCaption, body, address, MailIniPath(), 0, address);
        // The teacher hears what really happened: sent, or why not.
        if (status == lx::mail::MailSent)
            lx::ui::information(u"Ik heb het bericht verstuurd."_s, this);
        else
            lx::ui::error(u"Ik heb het bericht niet kunnen versturen. "_s + XDos::MailStatusText(status), this);
        return true;
    });
}

} // namespace lx::admin
