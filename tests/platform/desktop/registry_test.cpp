/*
 * Checks that registry sections persist as ini files under the folder given to setRegistryFolder.
 * The fixture points it at a fresh temporary folder for each test and clears it afterwards.
 */
#include "platform/desktop/registry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class RegistrySection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        lx::desktop::setRegistryFolder(m_dir.path());
    }
    void TearDown() override { lx::desktop::setRegistryFolder({}); }
    QTemporaryDir m_dir;
};

TEST_F(RegistrySection, ValuesSurviveReopeningAndStayInTheTestFolder)
{
    {
        auto section = lx::desktop::openRegistrySection();
        section->setValue(u"UseAsPostOffice"_s, true);
        section->setValue(u"LastPupil"_s, 17);
        section->setValue(u"LastWorked"_s, u"3-1-2026"_s);
    }
    auto section = lx::desktop::openRegistrySection();
    EXPECT_TRUE(section->value(u"UseAsPostOffice"_s).toBool());
    EXPECT_EQ(section->value(u"LastPupil"_s).toInt(), 17);
    EXPECT_EQ(section->value(u"LastWorked"_s).toString(), u"3-1-2026"_s);
    EXPECT_TRUE(QFile::exists(m_dir.path() + u"/Quintavo/Lexvane Nieuw.ini"_s));
}

TEST_F(RegistrySection, SectionsAreApart)
{
    lx::desktop::openRegistrySection()->setValue(u"Top"_s, 1);
    // The named section Halvet must not see a key written to the default section.
    auto halvet = lx::desktop::openRegistrySection(u"Halvet"_s);
    EXPECT_FALSE(halvet->contains(u"Top"_s));
}
