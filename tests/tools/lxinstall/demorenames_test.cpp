#include "tools/lxinstall/demorenames.h"

#include "foundation/levels/levellist.h"
#include "foundation/reports/resultrules.h"
#include "platform/db/table.h"
#include "platform/text/cp1252.h"
#include "platform/text/inifile.h"
#include "tests/support/demoschool.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A demo school made before the demo's exercises were renamed: without [demo] "names" in lx.ini,
// its exercises, their turns, the pupils' level lists and the folder's template with the old names.
class DemoRenamesAgain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(lx::test::InstallDemoSchool(m_root.path()));
        m_session.Database(u"Lexvane"_s).SetDirectory(m_root.filePath(u"lxnet3/data"_s));
        for (const lx::install::TDemoRename &rename : lx::install::DemoRenames()) {
            const Exercise exercise = find(rename.page);
            ASSERT_EQ(exercise.name, rename.to) << "the demo's folder holds the new name";
            ASSERT_NO_FATAL_FAILURE(rename_(exercise, rename.to, rename.from));
            // A turn of the exercise under its old name.
            auto results = open(u"Results"_s);
            results->Append();
            results->FieldByName(u"PupilNo"_s).SetAsInteger(firstPupil());
            results->FieldByName(u"ExerciseNo"_s).SetAsInteger(exercise.no);
            results->FieldByName(u"ExerciseMapNo"_s).SetAsInteger(exercise.folder);
            results->FieldByName(u"ExerciseName"_s).SetAsString(exercise.page + u". "_s + rename.from);
            results->FieldByName(u"ItemCount"_s).SetAsInteger(8);
            results->FieldByName(u"CorrectCount"_s).SetAsInteger(5);
            results->Post();
        }
        lx::IniFile ini(LxIni());
        ini.deleteKey(u"demo"_s, u"names"_s);
        ASSERT_TRUE(ini.save());
        m_session.SetActive(false);
    }
    void TearDown() override { m_session.SetActive(false); }

    struct Exercise
    {
        int no = 0;
        int folder = 0;
        QString page;  // its place in the folder
        QString name;
    };

    QString LxIni() const { return m_root.filePath(u"lxnet3/lx.ini"_s); }
    QString Template(int folder) const { return m_root.filePath(u"lxnet3/lst/%1.sj"_s.arg(folder)); }

    std::unique_ptr<lx::db::TTable> open(const QString &name)
    {
        auto table = std::make_unique<lx::db::TTable>(u"Lexvane"_s, name);
        table->SetSession(m_session);
        table->Open();
        return table;
    }

    int firstPupil()
    {
        auto settings = open(u"PSettings"_s);
        return settings->FieldByName(u"PupilNo"_s).AsInteger();
    }

    // The demo's exercise on this screen.
    Exercise find(int screen)
    {
        auto exer = open(u"Exer"_s);
        EXPECT_TRUE(exer->Locate(u"ExercisePageNo"_s, screen)) << screen;
        return {exer->FieldByName(u"ExerciseNo"_s).AsInteger(), exer->FieldByName(u"ExerciseMapNo"_s).AsInteger(),
                exer->FieldByName(u"Page"_s).AsString(), exer->FieldByName(u"Name"_s).AsString()};
    }

    // The names the exercise has in its row, its turns, every pupil's level list and the template.
    QStringList namesOf(const Exercise &exercise)
    {
        QStringList names;
        auto exer = open(u"Exer"_s);
        exer->Locate(u"ExerciseNo"_s, exercise.no);
        names << u"row: "_s + exer->FieldByName(u"Name"_s).AsString();
        auto results = open(u"Results"_s);
        for (results->First(); !results->Eof(); results->Next()) {
            if (results->FieldByName(u"ExerciseNo"_s).AsInteger() == exercise.no)
                names << u"turn: "_s + results->FieldByName(u"ExerciseName"_s).AsString();
        }
        auto settings = open(u"PSettings"_s);
        for (settings->First(); !settings->Eof(); settings->Next()) {
            const lx::levels::LevelList list(settings->FieldByName(u"ExerciseList"_s).AsString());
            names << u"list: "_s + list.Name(list.IndexOf(exercise.no));
        }
        QStringList lines;
        EXPECT_TRUE(lx::cp1252::readLines(Template(exercise.folder), lines));
        const lx::levels::LevelList list(lines.join(u"\r\n"_s));
        names << u"template: "_s + list.Name(list.IndexOf(exercise.no));
        names.removeDuplicates();
        return names;
    }

    QStringList expectedNames(const Exercise &exercise, const QString &name)
    {
        return {u"row: "_s + name, u"turn: "_s + exercise.page + u". "_s + name, u"list: "_s + name,
                u"template: "_s + name};
    }

    // Renames the exercise everywhere its name is kept, as the school had it before.
    void rename_(const Exercise &exercise, const QString &from, const QString &to)
    {
        auto exer = open(u"Exer"_s);
        ASSERT_TRUE(exer->Locate(u"ExerciseNo"_s, exercise.no));
        exer->Edit();
        exer->FieldByName(u"Name"_s).SetAsString(to);
        exer->Post();
        auto results = open(u"Results"_s);
        for (results->First(); !results->Eof(); results->Next()) {
            if (results->FieldByName(u"ExerciseNo"_s).AsInteger() != exercise.no)
                continue;
            results->Edit();
            results->FieldByName(u"ExerciseName"_s).SetAsString(exercise.page + u". "_s + to);
            results->Post();
        }
        auto settings = open(u"PSettings"_s);
        for (settings->First(); !settings->Eof(); settings->Next()) {
            QString text = settings->FieldByName(u"ExerciseList"_s).AsString();
            settings->Edit();
            settings->FieldByName(u"ExerciseList"_s).SetAsString(text.replace(u'|' + from + u'|', u'|' + to + u'|'));
            settings->Post();
        }
        QStringList lines;
        ASSERT_TRUE(lx::cp1252::readLines(Template(exercise.folder), lines));
        for (QString &line : lines)
            line.replace(u'|' + from + u'|', u'|' + to + u'|');
        ASSERT_TRUE(lx::cp1252::writeLines(Template(exercise.folder), lines));
    }

    // Runs lxinstall --demo on the school and returns what it reports.
    QString RunAgain()
    {
        m_session.SetActive(false);
        QProcess install;
        install.start(QStringLiteral(LX_BIN_DIR "/lxinstall"), {u"--demo"_s, m_root.path()});
        EXPECT_TRUE(install.waitForFinished(240000));
        EXPECT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
        return QString::fromLocal8Bit(install.readAllStandardOutput());
    }

    QTemporaryDir m_root;
    lx::db::TSession m_session{u"demo-renames"_s};
};

// The exercises that still bear the demo's old names are renamed once, their turns, level lists and
// template with them; the exercise the school renamed keeps its name, and a name the school gives
// back after the run stays.
TEST_F(DemoRenamesAgain, AnEarlierSchoolGetsTheNewNamesOnceAndKeepsItsOwn)
{
    const QList<lx::install::TDemoRename> renames = lx::install::DemoRenames();
    ASSERT_EQ(renames.size(), 2);
    const lx::install::TDemoRename &flash = renames.at(0);
    const lx::install::TDemoRename &board = renames.at(1);
    ASSERT_EQ(flash.page, 6);
    ASSERT_EQ(board.page, 11);
    const Exercise flashing = find(flash.page);
    const Exercise looking = find(board.page);
    ASSERT_EQ(namesOf(looking), expectedNames(looking, board.from));
    // The school gave the flash exercise a name of its own; its level lists and template follow.
    const QString own = u"Flitswoorden van juf Anna"_s;
    {
        auto exer = open(u"Exer"_s);
        ASSERT_TRUE(exer->Locate(u"ExerciseNo"_s, flashing.no));
        exer->Edit();
        exer->FieldByName(u"Name"_s).SetAsString(own);
        exer->Post();
    }
    m_session.SetActive(false);

    const QString report = RunAgain();
    EXPECT_TRUE(report.contains(u"Oefening \"%1\" heet nu \"%2\"."_s.arg(board.from, board.to))) << report.toStdString();
    EXPECT_FALSE(report.contains(flash.to)) << report.toStdString();
    EXPECT_EQ(namesOf(looking), expectedNames(looking, board.to));
    EXPECT_EQ(find(flash.page).name, own);
    EXPECT_EQ(lx::IniFile(LxIni()).readInteger(u"demo"_s, u"names"_s, 0), 1);

    // The school calls it by the old name again: a later run leaves it so.
    ASSERT_NO_FATAL_FAILURE(rename_(looking, board.to, board.from));
    m_session.SetActive(false);
    const QString again = RunAgain();
    EXPECT_FALSE(again.contains(u"heet nu"_s)) << again.toStdString();
    EXPECT_EQ(namesOf(looking), expectedNames(looking, board.from));
}

// A new demo school has the new names and notes the delivery, so no later run renames.
TEST(DemoRenames, ANewSchoolHasTheNewNamesAndNoExerciseButTheDictationIsKnownAsOne)
{
    QTemporaryDir root;
    ASSERT_NO_FATAL_FAILURE(lx::test::InstallDemoSchool(root.path()));
    EXPECT_EQ(lx::IniFile(root.filePath(u"lxnet3/lx.ini"_s)).readInteger(u"demo"_s, u"names"_s, 0), 1);
    lx::db::TSession session(u"demo-names"_s);
    session.Database(u"Lexvane"_s).SetDirectory(root.filePath(u"lxnet3/data"_s));
    lx::db::TTable exer(u"Lexvane"_s, u"Exer"_s);
    exer.SetSession(session);
    exer.Open();
    int dictations = 0;
    for (exer.First(); !exer.Eof(); exer.Next()) {
        if (exer.FieldByName(u"Tag"_s).AsInteger() != 0)
            continue;
        const QString name = exer.FieldByName(u"Name"_s).AsString();
        const bool dictation = exer.FieldByName(u"ExercisePageNo"_s).AsInteger() == 8;
        EXPECT_EQ(Reports::IsDictation(name), dictation) << name.toStdString();
        dictations += dictation ? 1 : 0;
    }
    EXPECT_EQ(dictations, 2);
    exer.Close();
    session.SetActive(false);
}

} // namespace
