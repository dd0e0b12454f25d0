// Every benchmark that takes a folder, a file or options answers "--help" and "-h" with how to
// call it and ends at once; an option it does not know is refused the same way, on the error
// output, and is never taken for a folder to fill (a school of a million rows made in "./--help").

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

namespace {

struct BenchRow
{
    const char *name;
    QString program;
};

std::ostream &operator<<(std::ostream &out, const BenchRow &row) { return out << row.name; }

struct Ran
{
    bool ended = false;
    int code = -1;
    QString out;
    QString err;
    QStringList left; // what the run left in its working folder
};

Ran run(const QString &program, const QStringList &args)
{
    QTemporaryDir work;
    QProcess process;
    process.setWorkingDirectory(work.path());
    process.start(QStringLiteral(LX_BENCH_DIR "/") + program, args);
    Ran ran;
    ran.ended = process.waitForFinished(30000);
    if (!ran.ended) {
        process.kill();
        process.waitForFinished(5000);
    }
    ran.code = process.exitCode();
    ran.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    ran.err = QString::fromLocal8Bit(process.readAllStandardError());
    ran.left = QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    return ran;
}

class BenchArguments : public ::testing::TestWithParam<BenchRow>
{
protected:
    void SetUp() override
    {
        if (!QFile::exists(QStringLiteral(LX_BENCH_DIR "/") + GetParam().program))
            GTEST_SKIP() << "not built here";
    }
};

TEST_P(BenchArguments, HelpSaysHowToCallItAndEndsAtOnce)
{
    for (const QString &help : {u"--help"_s, u"-h"_s}) {
        const Ran ran = run(GetParam().program, {help});
        ASSERT_TRUE(ran.ended) << help.toStdString() << " ran the benchmark";
        EXPECT_EQ(ran.code, 0) << ran.err.toStdString();
        EXPECT_TRUE(ran.out.startsWith(u"usage: "_s + GetParam().program)) << ran.out.toStdString();
        EXPECT_TRUE(ran.left.isEmpty()) << ran.left.join(u' ').toStdString();
    }
}

TEST_P(BenchArguments, AnUnknownOptionIsRefusedNotTakenForAFolder)
{
    const Ran ran = run(GetParam().program, {u"--onbekend"_s});
    ASSERT_TRUE(ran.ended) << "--onbekend ran the benchmark";
    EXPECT_EQ(ran.code, 2) << ran.out.toStdString();
    // Qt may say something of its own first on the error output.
    EXPECT_TRUE(ran.err.contains(u"usage: "_s + GetParam().program)) << ran.err.toStdString();
    EXPECT_TRUE(ran.left.isEmpty()) << ran.left.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryBenchmark, BenchArguments,
                         ::testing::Values(BenchRow{"Assistant", u"lx_assistant_bench"_s},
                                           BenchRow{"Import", u"lx_import_bench"_s},
                                           BenchRow{"Engine", u"lx_db_bench"_s},
                                           BenchRow{"Language", u"language_bench"_s},
                                           BenchRow{"Counters", u"counter_soak"_s},
                                           BenchRow{"Kills", u"kill_soak"_s},
                                           BenchRow{"Classroom", u"classroom_soak"_s},
                                           BenchRow{"Launcher", u"launcher_bench"_s},
                                           BenchRow{"Repair", u"lx_repair_bench"_s},
                                           BenchRow{"LockReturn", u"lx_lock_return"_s},
                                           BenchRow{"Report", u"report_bench"_s}),
                         [](const ::testing::TestParamInfo<BenchRow> &info) { return std::string(info.param.name); });

} // namespace
