/*
 * Builds a small school for tests. InstallEmptySchool runs lxinstall on a root folder and stops at
 * a gtest assertion when it runs too long or exits with a non-zero code. SchoolRows is constructed
 * on a product folder: it makes that folder the main folder and sets up the databases of the
 * default session. Each Add method then opens its table under the Central or Product alias,
 * appends one row, fills it and posts it. Rows link by the numbers earlier calls returned, such as
 * a group for AddPupil or a folder for AddExercise.
 */
#pragma once

#include "foundation/helpers/xdos.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"

#include <QDate>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace lx::test {

// A fresh installation without the demo school: empty tables, default settings files.
inline void InstallEmptySchool(const QString &root)
{
    QProcess install;
    install.start(QStringLiteral(LX_BIN_DIR "/lxinstall"), {root});
    // The wait is bounded at 240000 ms, four minutes. A failed ASSERT returns from this function
    // only, so a caller that must stop there checks HasFatalFailure.
    ASSERT_TRUE(install.waitForFinished(240000));
    // The installer's standard error is printed only when the exit code is not zero.
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
}

// Rows of a small school written straight into the tables of an installation, through the
// program's default session (the forms under test read the same session).
class SchoolRows
{
public:
    explicit SchoolRows(const QString &productDir)
    {
        // The main folder is set for the whole process, so it stays in force after this object is
        // gone.
        XDos::SetMainDir(productDir);
        SetUpDatabases(productDir, lx::db::TSession::Default());
    }

    int AddGroup(const QString &name, const QString &address = {}, int frequency = 0, int period = 0,
                 const QDate &lastSent = {})
    {
        // The same number serves as PupilMapNo and as OrderNo, so groups sort in the order they
        // were added. The first call on a fresh SchoolRows returns 101.
        const int no = next();
        auto t = table(Aliases::Central, QStringLiteral("pmaps"));
        t->Append();
        t->FieldByName(QStringLiteral("PupilMapNo")).SetAsInteger(no);
        t->FieldByName(QStringLiteral("OrderNo")).SetAsInteger(no);
        t->FieldByName(QStringLiteral("Name")).SetAsString(name);
        t->FieldByName(QStringLiteral("EMailAddress")).SetAsString(address);
        t->FieldByName(QStringLiteral("Frequency")).SetAsInteger(frequency);
        t->FieldByName(QStringLiteral("Period")).SetAsInteger(period);
        // A default, invalid date leaves LastSentLX unwritten.
        if (lastSent.isValid())
            t->FieldByName(QStringLiteral("LastSentLX")).SetAsDate(lastSent);
        t->Post();
        return no;
    }
    int AddPupil(int group, const QString &first, const QString &inBetween, const QString &last)
    {
        const int no = next();
        auto t = table(Aliases::Central, QStringLiteral("pupils"));
        t->Append();
        t->FieldByName(QStringLiteral("PupilNo")).SetAsInteger(no);
        t->FieldByName(QStringLiteral("PupilMapNo")).SetAsInteger(group);
        t->FieldByName(QStringLiteral("FirstName")).SetAsString(first);
        t->FieldByName(QStringLiteral("InBetween")).SetAsString(inBetween);
        t->FieldByName(QStringLiteral("LastName")).SetAsString(last);
        t->Post();
        return no;
    }
    int AddFolder(const QString &name)
    {
        const int no = next();
        // Folders and exercises go to the Product alias, while groups and pupils go to Central.
        auto t = table(Aliases::Product, QStringLiteral("EMAPS"));
        t->Append();
        t->FieldByName(QStringLiteral("ExerciseMapNo")).SetAsInteger(no);
        t->FieldByName(QStringLiteral("OrderNo")).SetAsInteger(no);
        t->FieldByName(QStringLiteral("Name")).SetAsString(name);
        t->Post();
        return no;
    }
    int AddExercise(int folder, int page, const QString &name, int exercisePageNo = 5)
    {
        const int no = next();
        auto t = table(Aliases::Product, QStringLiteral("Exer"));
        t->Append();
        t->FieldByName(QStringLiteral("ExerciseNo")).SetAsInteger(no);
        t->FieldByName(QStringLiteral("ExerciseMapNo")).SetAsInteger(folder);
        t->FieldByName(QStringLiteral("OrderNo")).SetAsInteger(no);
        t->FieldByName(QStringLiteral("Page")).SetAsInteger(page);
        t->FieldByName(QStringLiteral("Name")).SetAsString(name);
        t->FieldByName(QStringLiteral("ExercisePageNo")).SetAsInteger(exercisePageNo);
        t->Post();
        return no;
    }
    // No number is drawn from next(): the row is identified by its pupil, folder and exercise.
    // dictationNorm is stored in Ex8PercCorrect.
    void AddSettings(int pupil, int folder, int exercise, int dictationNorm = 80, const QString &personalWords = {})
    {
        auto t = table(Aliases::Product, QStringLiteral("PSettings"));
        t->Append();
        t->FieldByName(QStringLiteral("PupilNo")).SetAsInteger(pupil);
        t->FieldByName(QStringLiteral("ExerciseMapNo")).SetAsInteger(folder);
        t->FieldByName(QStringLiteral("ExerciseNo")).SetAsInteger(exercise);
        t->FieldByName(QStringLiteral("Ex8PercCorrect")).SetAsInteger(dictationNorm);
        t->FieldByName(QStringLiteral("PersonalWords")).SetAsString(personalWords);
        t->Post();
    }
    int AddResult(int pupil, int folder, int exercise, const QString &name, int items, int correct, bool ok,
                  const QString &report = {})
    {
        auto t = table(Aliases::Product, QStringLiteral("Results"));
        t->Append();
        t->FieldByName(QStringLiteral("PupilNo")).SetAsInteger(pupil);
        t->FieldByName(QStringLiteral("ExerciseMapNo")).SetAsInteger(folder);
        t->FieldByName(QStringLiteral("ExerciseNo")).SetAsInteger(exercise);
        t->FieldByName(QStringLiteral("ExerciseName")).SetAsString(name);
        t->FieldByName(QStringLiteral("ItemCount")).SetAsInteger(items);
        t->FieldByName(QStringLiteral("CorrectCount")).SetAsInteger(correct);
        t->FieldByName(QStringLiteral("ResultsOK")).SetAsBoolean(ok);
        t->FieldByName(QStringLiteral("Report")).SetAsString(report);
        t->Post();
        // ResultNo is never set here, so its value is read back from the row after it is posted.
        return t->FieldByName(QStringLiteral("ResultNo")).AsInteger();
    }

    // Each call opens a new table object, which the caller owns through the returned pointer.
    std::unique_ptr<lx::db::TTable> table(const QString &alias, const QString &name)
    {
        auto t = std::make_unique<lx::db::TTable>(alias, name);
        t->Open();
        return t;
    }

private:
    // One counter serves groups, pupils, folders and exercises alike, so within one SchoolRows no
    // two of these rows share a number. The numbers run 101, 102 and so on.
    int next() { return ++m_next; }
    int m_next = 100;
};

} // namespace lx::test
