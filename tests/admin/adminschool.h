#pragma once

#include "tests/support/demoschool.h"

#include "foundation/helpers/xdos.h"
#include "foundation/language/fonemparser.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "platform/db/table.h"
#include "platform/desktop/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace lx::test {

// Takes a folder's level-list template away for one test, as an import leaves a folder, and puts
// it back. Blocked, a folder stands where the file belongs, so no template can be written there.
class TemplateAside
{
public:
    explicit TemplateAside(const QString &path, bool blocked = false) : m_path(path)
    {
        EXPECT_TRUE(QFile::rename(m_path, aside()));
        if (blocked) {
            EXPECT_TRUE(QDir().mkdir(m_path));
        }
    }
    ~TemplateAside()
    {
        if (QFileInfo(m_path).isDir())
            QDir(m_path).removeRecursively();
        else
            QFile::remove(m_path);
        QFile::rename(aside(), m_path);
    }
    TemplateAside(const TemplateAside &) = delete;
    TemplateAside &operator=(const TemplateAside &) = delete;

private:
    QString aside() const { return m_path + QStringLiteral(".weg"); }
    QString m_path;
};

// Holds a table's rows as they are and puts them back when it ends: the tests of a suite share
// one demo school, so a test that changes pupils' rows would otherwise hand them to the next one.
// Counters get new numbers on the way back.
class RowsAsTheyWere
{
public:
    RowsAsTheyWere(lx::db::TSession &session, const QString &alias, const QString &name)
        : m_session(session), m_alias(alias), m_name(name)
    {
        auto t = open();
        for (t->First(); !t->Eof(); t->Next()) {
            QVariantList row;
            for (int i = 0; i < t->FieldCount(); ++i)
                row << t->Fields(i).Value();
            m_rows.push_back(row);
        }
    }
    ~RowsAsTheyWere()
    {
        auto t = open();
        while (!t->IsEmpty()) {
            t->First();
            t->Delete();
        }
        for (const QVariantList &row : m_rows) {
            t->Append();
            for (int i = 0; i < t->FieldCount(); ++i) {
                if (t->Fields(i).DataType() != lx::db::TFieldType::AutoInc)
                    t->Fields(i).SetValue(row.at(i));
            }
            t->Post();
        }
    }
    RowsAsTheyWere(const RowsAsTheyWere &) = delete;
    RowsAsTheyWere &operator=(const RowsAsTheyWere &) = delete;

private:
    std::unique_ptr<lx::db::TTable> open()
    {
        auto t = std::make_unique<lx::db::TTable>(m_alias, m_name);
        t->SetSession(m_session);
        t->Open();
        return t;
    }
    lx::db::TSession &m_session;
    QString m_alias;
    QString m_name;
    std::vector<QVariantList> m_rows;
};

// The teacher program's forms on one demo school per suite, with the registry and the desktop's
// runtime folder (single-copy locks, window titles) in temp folders of their own.
class AdminSchool : public DemoSchoolTest
{
public:
    static void SetUpTestSuite()
    {
        // Inside the test process's own temporary folder, which goes when the process ends.
        static QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        DemoSchoolTest::SetUpTestSuite();
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_registry.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_registry.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_registry.path());
        lx::desktop::setRegistryFolder(m_registry.path());
        XDos::SetMainDir(ProductDir());
        Misc::ReadSettings(ProductDir());
        Fonems::ReadFonemStrings(ProductDir());
        CFG = TCFG{};
        SetUpDatabases(ProductDir(), m_check, QStringLiteral("CDBZANDOR"));
        SetUpDatabases(ProductDir(), lx::db::TSession::Default());
    }
    void TearDown() override
    {
        m_check.SetActive(false);
        lx::db::TSession::Default().SetActive(false);
    }

    // A table of the school, on a session of the test's own (another user to the forms).
    std::unique_ptr<lx::db::TTable> table(const QString &alias, const QString &name)
    {
        auto t = std::make_unique<lx::db::TTable>(alias, name);
        t->SetSession(m_check);
        t->Open();
        return t;
    }
    // Gives an exercise another screen and returns the one it had.
    int setScreen(int exerciseNo, int screen)
    {
        auto exer = table(Aliases::Product, QStringLiteral("Exer"));
        if (!exer->Locate(QStringLiteral("ExerciseNo"), exerciseNo)) {
            ADD_FAILURE() << "no exercise " << exerciseNo;
            return 0;
        }
        const int had = exer->FieldByName(QStringLiteral("ExercisePageNo")).AsInteger();
        exer->Edit();
        exer->FieldByName(QStringLiteral("ExercisePageNo")).SetAsInteger(screen);
        exer->Post();
        return had;
    }
    // Leaves an exercise without its screen, as "Nieuw" makes one, until the returned guard ends.
    [[nodiscard]] auto withoutScreen(int exerciseNo)
    {
        const int had = setScreen(exerciseNo, 0);
        return qScopeGuard([this, exerciseNo, had] { setScreen(exerciseNo, had); });
    }
    int pupilNo(const QString &firstName)
    {
        auto pupils = table(Aliases::Central, QStringLiteral("pupils"));
        EXPECT_TRUE(pupils->Locate(QStringLiteral("FirstName"), firstName)) << firstName.toStdString();
        return pupils->FieldByName(QStringLiteral("PupilNo")).AsInteger();
    }
    int groupOf(int pupil)
    {
        auto pupils = table(Aliases::Central, QStringLiteral("pupils"));
        pupils->Locate(QStringLiteral("PupilNo"), pupil);
        return pupils->FieldByName(QStringLiteral("PupilMapNo")).AsInteger();
    }
    // The pupil's settings row, open on it; nullptr when he has none.
    std::unique_ptr<lx::db::TTable> settingsOf(int pupil)
    {
        auto settings = table(Aliases::Product, QStringLiteral("PSettings"));
        settings->SetIndexFieldNames(QStringLiteral("PupilNo"));
        return settings->FindKey({pupil}) ? std::move(settings) : nullptr;
    }
    void setSettings(int pupil, const QString &field, const QVariant &value)
    {
        auto settings = settingsOf(pupil);
        ASSERT_TRUE(settings);
        settings->Edit();
        settings->FieldByName(field).SetValue(value);
        settings->Post();
    }
    // Rows of a product table that belong to the pupil.
    int rowsOf(const QString &tableName, int pupil)
    {
        auto t = table(Aliases::Product, tableName);
        int count = 0;
        for (t->First(); !t->Eof(); t->Next())
            count += t->FieldByName(QStringLiteral("PupilNo")).AsInteger() == pupil ? 1 : 0;
        return count;
    }
    void addRow(const QString &tableName, int pupil, const QString &field, const QVariant &value)
    {
        auto t = table(Aliases::Product, tableName);
        t->Append();
        t->FieldByName(QStringLiteral("PupilNo")).SetAsInteger(pupil);
        t->FieldByName(field).SetValue(value);
        t->Post();
    }

    lx::db::TSession m_check{QStringLiteral("admin-test-check")};
    QTemporaryDir m_registry;
};

} // namespace lx::test
