/*
 * Tests how the launcher finds and runs an exercise module. ModulePath maps a page number to a
 * shared-object file in a folder. RunExerciseModule loads that file, calls its MakeForm with a
 * pupil number and returns a ModuleTurn with an outcome and, on failure, a message for the pupil
 * starting with "DLL fout: ".
 */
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

// Pages 9, 12 and 14 share praxmod_7.so with page 7, while 13 and the other pages get a file named
// after their own page.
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

// A pupil reads the message: it says in Dutch what is wrong and whom to ask, never the loader's
// English ("cannot open shared object file", "invalid ELF header").
struct LoadFaultRow
{
    const char *name;
    QByteArray content;  // what lies at the module's place; "-" for nothing
    QString fault;
};

class ModuleLoadFault : public ::testing::TestWithParam<LoadFaultRow> {};

TEST_P(ModuleLoadFault, IsToldInDutchWithoutTheLoadersText)
{
    // Each row gets a fresh empty folder, so with content "-" nothing lies at page 3's path.
    QTemporaryDir dir;
    const QString path = ModulePath(dir.path(), 3);
    if (GetParam().content != "-") {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().content);
    }
    const ModuleTurn turn = RunExerciseModule(path, 1001);
    EXPECT_EQ(turn.outcome, ModuleTurn::Outcome::LoadFailed);
    // The whole message must match: fixed Dutch text, the full path, a space, the row's fault and
    // the closing advice, so any added loader text breaks equality.
    EXPECT_EQ(turn.message, u"DLL fout: de oefening kan niet beginnen, want het bestand "_s + path + u' '
                                + GetParam().fault + u". Waarschuw de meester of juf."_s);
    for (const QString &english : {u"cannot"_s, u"shared object"_s, u"ELF"_s, u"library"_s})
        EXPECT_FALSE(turn.message.contains(english, Qt::CaseInsensitive)) << turn.message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, ModuleLoadFault, ::testing::Values(
    LoadFaultRow{"missing", "-", u"ontbreekt"_s},
    LoadFaultRow{"noLibrary", "geen bibliotheek", u"is beschadigd of mist een bestand dat het nodig heeft"_s}),
    lx::test::RowName());

TEST(ModuleTurn, ModuleWithoutMakeForm)
{
    // This module loads but has no MakeForm, which gives NoEntry rather than LoadFailed, and the
    // message names the missing symbol.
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
    // Turn n passes pupil 1000+n, and the log line for it must read that number and the call count
    // n+1; the third turn gives "1002 3".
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
