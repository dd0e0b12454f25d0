/*
 * Shows the progress window that WriteStick reports to, and runs one whole stick write: prepare
 * the folder, inspect it, refuse another product's stick, ask before overwriting, then write under
 * the window. Each progress call pumps the event loop so the window repaints while the writing
 * holds the one thread. A file-local flag, raised by a guard for the length of RunWriter, makes a
 * second start return false while a write is under way. A static step watch, set by SetStepWatch,
 * is called with each finished file's name.
 */
#include "foundation/homework/writinghuiswerkdisk.h"

#include "foundation/helpers/xdos.h"
#include "foundation/homework/stickfiles.h"
#include "foundation/language/syllables.h"
#include "platform/ui/application.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TWritingHuiswerkdiskForm::TWritingHuiswerkdiskForm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(u"WritingHuiswerkdiskForm"_s);
    setWindowTitle(u"Huiswerk usb-stick"_s);
    setFixedSize(359, 111);
    auto *picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto *text = new QLabel(u"De eerste keer duurt het kopiëren altijd wat langer, omdat dan ook nog het "
                            u"oefenprogramma gekopieerd moet worden."_s,
                            this);
    text->setWordWrap(true);
    lbActivity = new QLabel(u"Ik schrijf de gegevens."_s, this);
    lbActivity->setObjectName(u"lbActivity"_s);
    Gauge = new QProgressBar(this);
    Gauge->setObjectName(u"Gauge"_s);
    Gauge->setRange(0, 100);
    Gauge->setValue(0);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(text, 1);
    layout->addLayout(top);
    layout->addWidget(lbActivity);
    layout->addWidget(Gauge);
}

void TWritingHuiswerkdiskForm::SetActivity(const QString &text)
{
    lbActivity->setText(text);
    // Without this the label would not repaint until WriteStick returns, because the writer runs
    // on the GUI thread.
    QCoreApplication::processEvents();
}

void TWritingHuiswerkdiskForm::SetProgress(int value)
{
    Gauge->setValue(value);
    QCoreApplication::processEvents();
}

namespace StickWriter {
namespace {

TStepWatch &stepWatch()
{
    // One watch for the whole program, empty until SetStepWatch sets it; FileDone tests it before
    // calling.
    static TStepWatch watch;
    return watch;
}

} // namespace

void SetStepWatch(TStepWatch watch)
{
    stepWatch() = std::move(watch);
}

} // namespace StickWriter

void TWritingHuiswerkdiskForm::FileDone(const QString &name)
{
    // Calling an empty std::function throws bad_function_call, so an unset watch is tested and
    // skipped.
    if (StickWriter::stepWatch())
        StickWriter::stepWatch()(name);
    QCoreApplication::processEvents();
}

namespace StickWriter {
namespace {

bool &writingFlag()
{
    static bool writing = false;
    return writing;
}

// The flag is down again on every path out.
class WritingGuard
{
public:
    WritingGuard() { writingFlag() = true; }
    ~WritingGuard() { writingFlag() = false; }
    WritingGuard(const WritingGuard &) = delete;
    WritingGuard &operator=(const WritingGuard &) = delete;
};

} // namespace

bool Writing()
{
    return writingFlag();
}

bool RunWriter(QWidget *owner, const QString &drive, const TStickContent &content, const TProgressSteps &steps,
               bool byPupil)
{
    // The progress window lets events through, so a second click reaches the writer's button.
    if (Writing())
        return false;
    // Raised only after the check, so a refused second call never lowers the flag of the run still
    // in progress.
    WritingGuard guard;
    return lx::ui::runGuarded([&] {
        const QString folder = PrepareStickFolder(drive);
        const TStickState state = InspectStick(folder);
        // An empty identity, meaning no info.ini or no key, counts as this product's stick; only a
        // different name is refused, and the teacher's writer refuses it without a message.
        if (!state.Identity.isEmpty() && state.Identity != StickFiles::ProductIdentity) {
            if (byPupil)
                lx::ui::information(u"Op deze usb-stick staat het huiswerk van een ander programma. Ik zet er "
                                    u"niets op."_s,
                                    owner);
            return false;
        }
        const QString question = OverwriteQuestion(state, content.Record, byPupil ? TAsking::Pupil : TAsking::Teacher);
        if (!question.isEmpty() && !lx::ui::askYesNo(question, owner))
            return false;

        {
            // The block ends the hourglass and closes the window before the final message; if
            // WriteStick throws, hide and the message are skipped, but the destructors still end
            // both.
            lx::ui::Hourglass hourglass;
            TWritingHuiswerkdiskForm progress(owner);
            progress.show();
            WriteStick(folder, XDos::MainDir(), content, steps, progress, Syllables());
            progress.hide();
        }
        lx::ui::information(u"De huiswerk usb-stick is klaar"_s, owner);
        return true;
    });
}

} // namespace StickWriter
