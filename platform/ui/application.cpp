#include "platform/ui/application.h"

#include "platform/text/replacingfile.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/sessionend.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

using namespace Qt::StringLiterals;

namespace lx::ui {

QString exceptionText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Abort &) {
        return {};
    } catch (const std::bad_alloc &) {
        return u"Er is te weinig geheugen om deze handeling uit te voeren."_s;
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        return text.isEmpty() ? u"Er is een onbekende fout opgetreden."_s : text;
    } catch (...) {
        return u"Er is een onbekende fout opgetreden."_s;
    }
}

void showException(std::exception_ptr error)
{
    const QString text = exceptionText(error);
    if (!text.isEmpty())
        lx::ui::error(text);
}

bool runGuarded(const std::function<bool()> &handler)
{
    try {
        return handler();
    } catch (...) {
        showException(std::current_exception());
        return false;
    }
}

bool installDutchQtTexts(QCoreApplication &app)
{
    // The suite is Dutch whatever the desktop's language: Qt's texts, and the month names and
    // file types its dialogs show. What the suite stores never goes through the default locale.
    QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
    // Typed numbers stay plain: a "." as thousands separator would make "1.000" a number that
    // the fields' own conversion does not read.
    dutch.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(dutch);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool loaded = false;
    for (const QString &name : {u"qtbase"_s, u"qtmultimedia"_s}) {
        auto *translator = new QTranslator(&app);
        if (translator->load(dutch, name, u"_"_s, folder) && app.installTranslator(translator))
            loaded = loaded || name == u"qtbase"_s;
        else
            delete translator;
    }
    return loaded;
}

namespace {
// Qt reads the system locale once, while the application object is made, and its file dialogs
// show dates in that one: Dutch dates need a Dutch LC_TIME then. Afterwards the environment and
// the C library are as the desktop set them, also for the programs this one starts.
struct SavedTimeLocale
{
    bool had = false;
    QByteArray value;
};
SavedTimeLocale savedTimeLocale;

int &withDutchSystemDates(int &argc)
{
    savedTimeLocale = {qEnvironmentVariableIsSet("LC_TIME"), qgetenv("LC_TIME")};
    qputenv("LC_TIME", "nl_NL.UTF-8");
    return argc;
}

void restoreTimeLocale()
{
    if (savedTimeLocale.had)
        qputenv("LC_TIME", savedTimeLocale.value);
    else
        qunsetenv("LC_TIME");
    ::setlocale(LC_ALL, "");
}

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(withDutchSystemDates(argc), argv)
{
    restoreTimeLocale();
    installDutchQtTexts(*this);
    // The end of the desktop session (SIGTERM, SIGHUP) closes the windows as the user would, so
    // open edits are stored and tables and server connections let go of in order.
    new SessionEnd(this);
    // A file grown past the account's size limit is a write that fails with its message.
    lx::letOversizedWritesFail();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    return runGuarded([&] { return QApplication::notify(receiver, event); });
}

} // namespace lx::ui
