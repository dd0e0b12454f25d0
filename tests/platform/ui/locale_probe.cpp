// Runs a real lx::ui::Application and prints what its dialogs would show of dates and file types,
// what the suite's stored texts of numbers and dates look like, and the locale environment the
// programs it starts would get, one a line.
#include "platform/ui/application.h"

#include <QDateTime>
#include <QLocale>
#include <QMimeDatabase>
#include <QVariant>

#include <clocale>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    lx::ui::Application app(argc, argv);
    const QDateTime moment(QDate(2026, 12, 3), QTime(9, 5));
    const auto line = [](const char *key, const QString &value) {
        std::printf("%s=%s\n", key, value.toUtf8().constData());
    };
    line("default", QLocale().name());
    line("month", QLocale().toString(moment.date(), QStringLiteral("MMM")));
    // The file dialogs' date column reads the system locale.
    line("dialogdate", QLocale::system().toString(moment, QLocale::ShortFormat));
    line("filetype", QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain")).comment());
    line("stored", QString::number(2.5) + QLatin1Char(' ') + QVariant(2.5).toString() + QLatin1Char(' ')
                       + moment.toString(Qt::ISODate) + QLatin1Char(' ') + moment.date().toString(QStringLiteral("d MMM yyyy")));
    line("LC_TIME", qEnvironmentVariableIsSet("LC_TIME") ? qEnvironmentVariable("LC_TIME") : QStringLiteral("<unset>"));
    line("clocale", QString::fromLatin1(std::setlocale(LC_CTYPE, nullptr)));
    return 0;
}
