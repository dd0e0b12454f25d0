// Many programs draw numbers from one counter at once, on each back end. Every program is a
// process of its own that draws through Misc::DrawNextNo and answers the retry question with
// Yes, counting how often it was asked. Reports draws, duplicates, lost numbers and questions.
//   counter_soak [--programs N] [--draws M] [--local]
// The remote back end runs when LX_PG_HOST names a server (scripts/test sets it).

#include "bench/benchargs.h"
#include "bench/counters/soakplace.h"

#include "foundation/settings/counters.h"
#include "platform/db/table.h"
#include "platform/ui/messagebox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace {

// Answers every question with Yes and counts them.
class CountingBoxes : public lx::ui::MessageBoxes
{
public:
    // Only boxes of the question kind are counted, but every box of any kind gets Yes, so a retry
    // question leads to another try instead of an error.
    int questions = 0;
    lx::ui::Answer show(QWidget *, lx::ui::BoxKind kind, const QString &, const QString &) override
    {
        if (kind == lx::ui::BoxKind::Question)
            ++questions;
        return lx::ui::Answer::Yes;
    }
};

// Each session in this file points this alias at the same place, so the workers, the setup and the
// final check all share one NEXTNO.DAT.
const QString Alias = u"Lexvane"_s;

// Runs in a child process and prints "questions N" first, then each drawn number on its own line.
// On an engine error it prints only the message and returns 1, so none of the numbers it already
// drew reach the parent.
int worker(const soak::Place &place, int draws)
{
    CountingBoxes boxes;
    lx::ui::setMessageBoxes(&boxes);
    lx::db::TSession session(u"soak"_s);
    place.configure(session, Alias);
    std::vector<int> numbers;
    numbers.reserve(draws);
    try {
        for (int i = 0; i < draws; ++i)
            numbers.push_back(Misc::DrawNextNo(Alias, session));
    } catch (const lx::db::EDBEngineError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    std::printf("questions %d\n", boxes.questions);
    for (int n : numbers)
        std::printf("%d\n", n);
    lx::ui::setMessageBoxes(nullptr);
    return 0;
}

// Reads the counter's value once every worker has ended. soakOn expects every number from Start up
// to, but not including, this value to have been drawn.
int counterValue(const soak::Place &place)
{
    lx::db::TSession session(u"check"_s);
    place.configure(session, Alias);
    TTable counter(Alias, u"NEXTNO.DAT"_s);
    counter.SetSession(session);
    counter.Open();
    return counter.FieldByName(u"No"_s).AsInteger();
}

// Creates the one-field counter table and appends one row holding start. soakOn calls it before
// starting any worker, so no draw can find the table missing.
void makeCounter(const soak::Place &place, int start)
{
    lx::db::TSession session(u"setup"_s);
    place.configure(session, Alias);
    session.Database(Alias).CreateTable({u"NEXTNO.DAT"_s, {{u"No"_s, lx::db::TFieldType::Integer}}, {}});
    TTable counter(Alias, u"NEXTNO.DAT"_s);
    counter.SetSession(session);
    counter.Open();
    counter.Append();
    counter.FieldByName(u"No"_s).SetAsInteger(start);
    counter.Post();
}

bool soakOn(const soak::Place &place, int programs, int draws)
{
    constexpr int Start = 1000;
    makeCounter(place, Start);
    std::vector<std::unique_ptr<QProcess>> workers;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < programs; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 QStringList{u"--worker"_s} + place.arguments() + QStringList{QString::number(draws)});
        workers.push_back(std::move(p));
    }
    // A multiset keeps repeated numbers, so its size minus the number of distinct values is the
    // duplicate count.
    std::multiset<int> all;
    long long questions = 0;
    int failed = 0;
    for (auto &p : workers) {
        // A worker that hangs is a failure of the soak, not a wait without end.
        if (!p->waitForFinished(600000)) {
            p->kill();
            p->waitForFinished(5000);
            ++failed;
            continue;
        }
        if (p->exitCode() != 0) {
            std::fprintf(stderr, "worker failed: %s\n", p->readAllStandardError().constData());
            ++failed;
        }
        // A line starting "questions " adds to the question total. Any other non-empty line is a
        // drawn number, and the empty piece after the last newline is skipped.
        const QList<QByteArray> lines = p->readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("questions "))
                questions += line.mid(10).toLongLong();
            else if (!line.isEmpty())
                all.insert(line.toInt());
        }
    }
    const double seconds = clock.elapsed() / 1000.0;
    const int end = counterValue(place);
    const std::set<int> unique(all.begin(), all.end());
    // Example: drawn 1000, 1001, 1001 gives 3 - 2 = 1 duplicate. With end 1003, the missing 1002
    // counts as 1 lost.
    const long long duplicates = qint64(all.size()) - qint64(unique.size());
    long long lost = 0;
    for (int n = Start; n < end; ++n)
        lost += unique.count(n) == 0;
    const long long drawn = qint64(all.size());
    std::printf("%-10s programs %d x draws %d: drawn %lld, duplicates %lld, lost %lld, questions %lld "
                "(%.2f per 100 draws), failed programs %d, %.1f s (%.0f draws/s)\n",
                qPrintable(place.name()), programs, draws, drawn, duplicates, lost, questions,
                drawn ? 100.0 * questions / drawn : 0.0, failed, seconds, drawn / seconds);
    // The draw total must equal programs times draws. This also catches a worker that ended with
    // code 0 but printed fewer numbers.
    return duplicates == 0 && lost == 0 && failed == 0 && drawn == qint64(programs) * draws;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // The draw count is read at index 3, after "--worker" and the place's arguments, so this
    // relies on place.arguments() giving exactly two entries.
    if (args.value(0) == u"--worker"_s)
        return worker(soak::Place::fromArguments(args.mid(1)), args.value(3).toInt());
    int programs = 20;
    int draws = 500;
    bool localOnly = false;
    const char *usage = "counter_soak [--programs N>=1] [--draws N>=1] [--local]";
    if (bench::WantsHelp(args))
        return bench::Usage(usage, true);
    // A flag with no value gets an empty string from value(), so toInt sets ok to false and the
    // usage is shown. Values below 1 are rejected after each flag.
    for (int i = 0; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == u"--programs"_s)
            programs = args.value(++i).toInt(&ok);
        else if (args[i] == u"--draws"_s)
            draws = args.value(++i).toInt(&ok);
        else if (args[i] == u"--local"_s)
            localOnly = true;
        else
            ok = false;
        if (!ok || programs < 1 || draws < 1)
            return bench::Usage(usage, false);
    }
    bool ok = true;
    QTemporaryDir dir;
    // soakOn runs before "&& ok" is evaluated, so the remote soak still runs after a local
    // failure. Both results decide the exit code.
    ok = soakOn({false, dir.path()}, programs, draws) && ok;
    if (!localOnly && soak::serverAvailable())
        ok = soakOn(soak::Place::newRemote(u"lxsoak"_s), programs, draws) && ok;
    else if (!localOnly)
        std::printf("PostgreSQL   skipped: LX_PG_HOST is not set\n");
    return ok ? 0 : 1;
}
