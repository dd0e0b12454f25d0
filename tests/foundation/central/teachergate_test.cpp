/*
 * Tests the teacher password gate: salted hashing, matching against either a stored hash or a
 * password stored in the clear, upgrading clear passwords, and checking the password kept under
 * key p of section options. That file lives in the cdbzandor folder beside the product folder, not
 * inside it.
 */
#include "foundation/settings/teachergate.h"

#include "platform/text/inifile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(TeacherGate, AHashIsSaltedAndMatchesOnlyItsPassword)
{
    const QString first = TeacherGate::Hash(u"Juf Anneké"_s);
    const QString second = TeacherGate::Hash(u"Juf Anneké"_s);
    EXPECT_TRUE(TeacherGate::IsHash(first));
    EXPECT_FALSE(first.contains(u"Anneké"_s));
    // Two hashes of one password differ, so stored hashes can't be compared as text and Matches
    // must be used.
    EXPECT_NE(first, second) << "each hash has its own salt";
    EXPECT_TRUE(TeacherGate::Matches(first, u"Juf Anneké"_s));
    EXPECT_TRUE(TeacherGate::Matches(second, u"Juf Anneké"_s));
    EXPECT_FALSE(TeacherGate::Matches(first, u"juf anneké"_s));
    EXPECT_FALSE(TeacherGate::Matches(first, QString()));
}

TEST(TeacherGate, APasswordKeptInTheClearStillWorksAndIsHashedWhenUpgraded)
{
    EXPECT_TRUE(TeacherGate::Matches(u"geheim"_s, u"geheim"_s));
    EXPECT_FALSE(TeacherGate::Matches(u"geheim"_s, u"geheim2"_s));
    const QString upgraded = TeacherGate::Upgrade(u"geheim"_s);
    EXPECT_TRUE(TeacherGate::IsHash(upgraded));
    EXPECT_TRUE(TeacherGate::Matches(upgraded, u"geheim"_s));
    // Upgrade leaves a value that is already a hash unchanged, so calling it again does no harm.
    EXPECT_EQ(TeacherGate::Upgrade(upgraded), upgraded);
}

TEST(TeacherGate, AnEmptyPasswordOpensNothing)
{
    // An empty password gives an empty stored value, and an empty stored value never matches
    // anything, not even an empty password.
    EXPECT_EQ(TeacherGate::Hash(QString()), QString());
    EXPECT_EQ(TeacherGate::Upgrade(QString()), QString());
    EXPECT_FALSE(TeacherGate::Matches(QString(), QString()));
    EXPECT_FALSE(TeacherGate::Matches(QString(), u"iets"_s));
}

TEST(TeacherGate, TheProductReadsTheCentralOptionsFile)
{
    QTemporaryDir dir;
    const QString product = dir.path() + u"/lxnet3"_s;
    QDir().mkpath(product);
    QDir().mkpath(dir.path() + u"/cdbzandor"_s);
    // No options file exists yet, so no password is set.
    EXPECT_FALSE(TeacherGate::IsSet(product));
    lx::IniFile ini(dir.path() + u"/cdbzandor/options.ini"_s);
    ini.writeString(u"options"_s, u"p"_s, TeacherGate::Hash(u"meester"_s));
    ASSERT_TRUE(ini.save());
    EXPECT_TRUE(TeacherGate::IsSet(product));
    EXPECT_TRUE(TeacherGate::Check(product, u"meester"_s));
    EXPECT_FALSE(TeacherGate::Check(product, u"juf"_s));
}

} // namespace
