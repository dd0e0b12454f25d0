#include "platform/ui/application.h"

#include "platform/ui/messagebox.h"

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

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{}

bool Application::notify(QObject *receiver, QEvent *event)
{
    return runGuarded([&] { return QApplication::notify(receiver, event); });
}

} // namespace lx::ui
