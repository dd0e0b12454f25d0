#include "pupil/launcher/moduleloader.h"
#include "tests/support/rowname.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lx::pupil;

namespace {

struct PathRow
{
    int page;
    QString module;
};

class ModulePathRule : public ::testing::TestWithParam<PathRow> {};

TEST_P(ModulePathRule, PageToModule)
{
    EXPECT_EQ(ModulePath(u"/school/lxnet3"_s, GetParam().page), u"/school/lxnet3/"_s + GetParam().module);
}

INSTANTIATE_TEST_SUITE_P(Rows, ModulePathRule, ::testing::Values(
    PathRow{5, u"praxmod_5.so"_s}, PathRow{7, u"praxmod_7.so"_s}, PathRow{9, u"praxmod_7.so"_s},
    PathRow{12, u"praxmod_7.so"_s}, PathRow{14, u"praxmod_7.so"_s}, PathRow{13, u"praxmod_13.so"_s},
    PathRow{2, u"praxmod_2.so"_s}),
    lx::test::NamedBy([](const PathRow &r) { return u"page %1"_s.arg(r.page); }));

TEST(ModuleTurn, MissingModuleIsALoadError)
{
    const ModuleTurn turn = RunExerciseModule(ModulePath(u"/nonexistent"_s, 2), 1001);
    EXPECT_EQ(turn.outcome, ModuleTurn::Outcome::LoadFailed);
    EXPECT_TRUE(turn.message.startsWith(u"DLL fout: "_s)) << turn.message.toStdString();
}

TEST(ModuleTurn, ModuleWithoutMakeForm)
{
    const ModuleTurn turn = RunExerciseModule(QStringLiteral(LX_BIN_DIR "/lxtest_nomakeform.so"), 1001);
    EXPECT_EQ(turn.outcome, ModuleTurn::Outcome::NoEntry);
    EXPECT_TRUE(turn.message.startsWith(u"DLL fout: "_s));
    EXPECT_TRUE(turn.message.contains(u"MakeForm"_s));
}

// The module stays loaded between turns (Qt keeps pointers into a library that registered a
// meta-type): its call count goes on instead of starting again at every turn.
TEST(ModuleTurn, CallsMakeFormWithThePupilEveryTurnAndKeepsTheModuleLoaded)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(u"calls.txt"_s);
    qputenv("LX_TEST_MODULE_LOG", log.toLocal8Bit());
    for (int turn = 0; turn < 50; ++turn)
        EXPECT_EQ(RunExerciseModule(QStringLiteral(LX_BIN_DIR "/lxtest_counting.so"), 1000 + turn).outcome,
                  ModuleTurn::Outcome::Ran);
    qunsetenv("LX_TEST_MODULE_LOG");
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 50);
    for (int turn = 0; turn < 50; ++turn)
        EXPECT_EQ(lines.at(turn), QByteArray::number(1000 + turn) + ' ' + QByteArray::number(turn + 1)) << turn;
}

} // namespace
