/*
 * Edits the list of extra homework stations kept one per line in stations.txt in the main
 * directory. The form reads the file when it is built, shows it in a plain-text memo, and records
 * in m_shown both the file's lines and the memo's lines as shown. OK compares the memo with what
 * was shown and the file with what it held then, so it writes only a list she changed and does not
 * write over a change someone else stored in the meantime.
 */
#include "admin/settings/edstations.h"

#include "admin/widgets/titlecell.h"
#include "foundation/helpers/xdos.h"
#include "platform/text/cp1252.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lx::admin {

QString StationsFilePath()
{
    return QDir(XDos::MainDir()).filePath(u"stations.txt"_s);
}

QStringList MemoLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    // A final line break leaves an empty last piece, which is dropped: the lines E: and F:
    // followed by a line break give the same two lines as without it.
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString StationsHelpText()
{
#ifdef Q_OS_WIN
    const QString example = u"geschreven als stationsletter zoals E:"_s;
#else
    // Off Windows a stick has no drive letter: it is the folder where it is mounted.
    const QString example = u"geschreven als de map van de usb-stick, zoals /media/leerkracht/STICK"_s;
#endif
    return u"Vul hieronder één station per regel in, %1. "
           u"Deze stations gebruikt het programma naast de stations die het zelf ziet."_s.arg(example);
}

TedStationsForm::TedStationsForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"edStationsForm"_s);
    setWindowTitle(u"Instellingen Lexvane 3"_s);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleCell(u"Huiswerk stations"_s, this));
    auto *help = new QLabel(StationsHelpText(), this);
    help->setObjectName(u"lbHelp"_s);
    help->setWordWrap(true);
    layout->addWidget(help);
    mmStations = new QPlainTextEdit(this);
    mmStations->setObjectName(u"mmStations"_s);
    layout->addWidget(mmStations, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    OpenButton = new QPushButton(u"OK"_s, this);
    OpenButton->setObjectName(u"OpenButton"_s);
    CloseButton = new QPushButton(u"Annuleren"_s, this);
    CloseButton->setObjectName(u"CloseButton"_s);
    buttons->addWidget(OpenButton);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    connect(OpenButton, &QPushButton::clicked, this, &TedStationsForm::OpenButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);

    // Guarded because reading a file that exists but cannot be read throws.
    lx::ui::runGuarded([this] {
        ShowStored();
        return true;
    });
    resize(420, 360);
}

namespace {

// The stations as stored now; none without a file. A file that cannot be read throws: it is
// never written over unseen.
QStringList storedStations()
{
    QStringList lines;
    QString error;
    // A missing file is not an error and gives no lines; only a file that exists but cannot be
    // read throws.
    if (QFile::exists(StationsFilePath())
        && !lx::cp1252::readLines(StationsFilePath(), lines, lx::MaxTextFileBytes, &error))
        throw lx::ui::UserError(error);
    return lines;
}

} // namespace

void TedStationsForm::ShowStored()
{
    const QStringList lines = storedStations();
    mmStations->setPlainText(lines.join(u'\n'));
    // The memo's side is read back through MemoLines rather than copied from the file, so an
    // untouched memo compares equal. For example, the file lines A and an empty line join to A
    // with a closing break, which MemoLines reads as A alone.
    m_shown = {lines, MemoLines(mmStations->toPlainText())};
}

void TedStationsForm::OpenButtonClick()
{
    bool changedElsewhere = false;
    const bool saved = lx::ui::runGuarded([&] {
        const QStringList lines = MemoLines(mmStations->toPlainText());
        if (!m_shown.ChangedHere(lines)) {
            // Unchanged here: what is stored stays, another teacher's change too; only a file
            // nobody has stored gets the memo as shown.
            if (QFile::exists(StationsFilePath()))
                return true;
        } else if (m_shown.ChangedElsewhere(storedStations())) {
            // Shows the file as it is stored now and returns false, so nothing is written.
            ShowStored();
            changedElsewhere = true;
            return false;
        }
        QString error;
        if (!lx::cp1252::writeLines(StationsFilePath(), lines, &error))
            throw lx::ui::UserError(error);
        return true;
    });
    if (changedElsewhere)
        lx::ui::information(u"Een andere gebruiker heeft de stations intussen gewijzigd; u ziet ze zoals ze nu zijn "
                            u"opgeslagen. Typ uw wijziging opnieuw. Er is niets opgeslagen."_s,
                            this);
    if (saved)
        accept();
}

} // namespace lx::admin
