/*
 * Checks writing and reading level-list template files from Exer rows in a fresh product database
 * made in a temporary main folder. CreateTemplateEList writes one file per folder number, at the
 * path LevelListPath gives, listing that folder's rows in OrderNo order as unticked CR LF lines.
 * ReadLevelListTemplate reads such a file back into text. The tests compare raw file bytes, so
 * both the encoding and the line ends are fixed.
 */
#include "foundation/levels/levellistfile.h"
#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/ui/application.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace {

class LevelListFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lst subfolder is made for the level-list files, and the data folder holds the empty
        // product database.
        ASSERT_TRUE(dir.isValid());
        mainDir = dir.path();
        QDir().mkpath(mainDir + u"/lst"_s);
        lx::schema::CreateEmptyDatabase(lx::db::TSession::Default(), Aliases::Product, mainDir + u"/data"_s,
                                        lx::schema::DatabaseKind::Product);
    }
    // Deactivates the default database session after each test.
    void TearDown() override { lx::db::TSession::Default().SetActive(false); }

    // One Exer row; a null page stands for a heading that never had a number.
    void addRow(int mapNo, int orderNo, int exerciseNo, const QString &name, int tag, QVariant page)
    {
        TTable exer(Aliases::Product, u"Exer"_s);
        exer.Open();
        exer.Append();
        exer.FieldByName(u"ExerciseMapNo"_s).SetAsInteger(mapNo);
        exer.FieldByName(u"OrderNo"_s).SetAsInteger(orderNo);
        exer.FieldByName(u"ExerciseNo"_s).SetAsInteger(exerciseNo);
        exer.FieldByName(u"Name"_s).SetAsString(name);
        exer.FieldByName(u"Tag"_s).SetAsInteger(tag);
        // A null QVariant leaves Page null, which is written as an empty field, unlike a page of
        // 0.
        exer.FieldByName(u"Page"_s).SetValue(page);
        exer.Post();
    }

    QByteArray fileBytes(int mapNo)
    {
        QFile file(lx::levels::LevelListPath(mainDir, mapNo));
        // An absent file gives "<missing>", so it can never equal an expected file, not even an
        // empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    QString mainDir;
};

TEST_F(LevelListFile, TemplateListsTheFolderInOrderWithNothingSelected)
{
    // Rows are added out of order and include another folder. The file must list only folder 5123,
    // sorted by OrderNo 10, 20, 30.
    addRow(5123, 30, 808, u"-a-: Vul het woord aan"_s, 0, 3);
    addRow(5123, 10, 801, u"Groep 5"_s, 2, QVariant());
    addRow(5123, 20, 802, u"Tweeklanken é"_s, 1, 0);
    addRow(6000, 15, 900, u"another folder"_s, 0, 1);
    lx::levels::CreateTemplateEList(5123, mainDir);
    // The "é" is written as the single Latin-1 byte 0xE9, not as UTF-8.
    EXPECT_EQ(fileBytes(5123), QByteArray("801|Groep 5|2||0|\r\n"
                                          "802|Tweeklanken \xE9|1|0|0|\r\n"
                                          "808|-a-: Vul het woord aan|0|3|0|\r\n"));
    QString text;
    ASSERT_TRUE(lx::levels::ReadLevelListTemplate(mainDir, 5123, text));
    // Reading the file back decodes that byte to "é" again.
    EXPECT_TRUE(text.startsWith(u"801|Groep 5|2||0|\r\n802|Tweeklanken é|"_s));
}

TEST_F(LevelListFile, AnEmptyFolderGivesAnEmptyFileThatReplacesTheOldOne)
{
    // An old file with a line in it is written first, to show that an empty folder still
    // overwrites it, with an empty file.
    QFile old(lx::levels::LevelListPath(mainDir, 77));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("1|old|0|1|0|\r\n");
    old.close();
    lx::levels::CreateTemplateEList(77, mainDir);
    EXPECT_EQ(fileBytes(77), QByteArray());
}

TEST_F(LevelListFile, AMissingTemplateReadsAsFalse)
{
    QString text = u"unchanged"_s;
    EXPECT_FALSE(lx::levels::ReadLevelListTemplate(mainDir, 4242, text));
}

TEST_F(LevelListFile, AFolderThatCannotBeWrittenGivesADutchError)
{
    // A plain file now stands where the lst folder was, so no file can be created under it.
    QDir(mainDir + u"/lst"_s).removeRecursively();
    QFile blocker(mainDir + u"/lst"_s); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    addRow(1, 1, 2, u"a"_s, 0, 1);
    try {
        lx::levels::CreateTemplateEList(1, mainDir);
        FAIL() << "no error";
    } catch (const lx::ui::UserError &error) {
        // The failure reaches the caller as a lx::ui::UserError whose Dutch message begins "Ik kan
        // het bestand ".
        EXPECT_TRUE(error.message().startsWith(u"Ik kan het bestand "_s)) << error.message().toStdString();
    }
}

} // namespace
