// Another program drawing numbers from the product counter: lxsettings_drawhelper FOLDER COUNT.
// A busy counter is answered with "yes, try again", as a patient user would.

#include "foundation/settings/counters.h"
#include "platform/ui/messagebox.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace {
class AlwaysRetry : public lx::ui::MessageBoxes
{
public:
    lx::ui::Answer show(QWidget *, lx::ui::BoxKind, const QString &, const QString &) override
    {
        QThread::usleep(200);
        return lx::ui::Answer::Yes;
    }
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    AlwaysRetry boxes;
    lx::ui::setMessageBoxes(&boxes);
    lx::db::TSession session(QStringLiteral("draw"));
    session.Database(QStringLiteral("Lexvane")).SetDirectory(app.arguments().at(1));
    const int count = app.arguments().at(2).toInt();
    for (int i = 0; i < count; ++i)
        std::printf("%d\n", Misc::DrawNextNo(QStringLiteral("Lexvane"), session));
    return 0;
}
