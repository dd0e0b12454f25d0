/*
 * Sets up each manager test with a fresh temporary installation: a central register folder with
 * empty tables, the main directory pointed at it, and the configuration reset. Helpers seed rows,
 * read rows back and drive the form by widget object name. All seeding and reading go through the
 * check session, a separate user, so the test sees the register as stored and its cursors and
 * locks stay apart from the form's. The form lives in form, which open() creates and which reset
 * or TearDown destroys.
 */
#pragma once

#include "utilities/manager/maincdbzandor.h"

#include "foundation/central/zandorcfg.h"
#include "foundation/helpers/xdos.h"
#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "tests/support/modal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace lx::test {

using namespace Qt::StringLiterals;

// An installation root whose cdbzandor/ holds the register's tables and options.ini, with the
// manager's MainDir pointed there.
class ManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        central = root.path() + u"/cdbzandor"_s;
        QDir().mkpath(central);
        // The empty central database is made under data/ in the check session's name, before the
        // form or any cursor opens it.
        lx::schema::CreateEmptyDatabase(check, Aliases::Central, central + u"/data"_s, lx::schema::DatabaseKind::Central);
        XDos::SetMainDir(central);
        // The global configuration is reset so that no value from an earlier test carries over.
        ZandorCFG = TZANDORCFG{};
    }
    void TearDown() override
    {
        // The form is destroyed first, while the sessions it may use are still active. The
        // sessions are closed after it.
        form.reset();
        check.SetActive(false);
        lx::db::TSession::Default().SetActive(false);
    }

    void writeOptions(const QList<std::pair<QString, QString>> &values)
    {
        lx::IniFile ini(central + u"/options.ini"_s);
        for (const auto &[key, value] : values)
            ini.writeString(u"options"_s, key, value);
        ASSERT_TRUE(ini.save());
    }
    QString option(const QString &key)
    {
        // The file is read again on each call, so it shows what the form wrote when it closed.
        return lx::IniFile(central + u"/options.ini"_s).readString(u"options"_s, key);
    }

    // Adds a group with pupils (first names) straight into the register; returns its key.
    int addGroup(const QString &name, const QStringList &pupils)
    {
        auto pmaps = table(u"pmaps"_s);
        // One counter numbers both groups and pupils. Starting at 10, the first group gets key 11
        // and its first pupil PupilNo 112, and the next group gets key 13.
        const int key = ++m_key;
        pmaps->Append();
        pmaps->FieldByName(u"PupilMapNo"_s).SetAsInteger(key);
        // OrderNo equals the key, so seeded groups are listed in the order they were added.
        pmaps->FieldByName(u"OrderNo"_s).SetAsInteger(key);
        pmaps->FieldByName(u"Name"_s).SetAsString(name);
        pmaps->Post();
        auto rows = table(u"pupils"_s);
        for (const QString &first : pupils) {
            rows->Append();
            rows->FieldByName(u"PupilNo"_s).SetAsInteger(++m_key + 100);
            rows->FieldByName(u"PupilMapNo"_s).SetAsInteger(key);
            rows->FieldByName(u"FirstName"_s).SetAsString(first);
            rows->FieldByName(u"LastName"_s).SetAsString(u"Smit"_s);
            rows->Post();
        }
        return key;
    }

    // A cursor of another user (the launcher, another manager).
    std::unique_ptr<lx::db::TTable> table(const QString &name, const QString &order = {})
    {
        // Each call opens a new cursor in the check session. The returned pointer closes it when
        // dropped.
        auto t = std::make_unique<lx::db::TTable>(Aliases::Central, name);
        t->SetSession(check);
        if (!order.isEmpty())
            t->SetIndexFieldNames(order);
        t->Open();
        return t;
    }
    // Group names in list order.
    QStringList groupNames()
    {
        auto pmaps = table(u"pmaps"_s, u"OrderNo"_s);
        QStringList names;
        for (pmaps->First(); !pmaps->Eof(); pmaps->Next())
            names << pmaps->FieldByName(u"Name"_s).AsString();
        return names;
    }
    QStringList pupilNames(int pupilMapNo)
    {
        // Sorted by group, first name and number. The loop keeps only the rows of the asked group.
        auto pupils = table(u"pupils"_s, u"PupilMapNo;FirstName;PupilNo"_s);
        QStringList names;
        for (pupils->First(); !pupils->Eof(); pupils->Next()) {
            if (pupils->FieldByName(u"PupilMapNo"_s).AsInteger() == pupilMapNo)
                names << pupils->FieldByName(u"FirstName"_s).AsString();
        }
        return names;
    }

    Zandor::TMainCDBZANDOR &open()
    {
        form = std::make_unique<Zandor::TMainCDBZANDOR>();
        form->show();
        // Waits until the window is exposed, so that the clicks and keys that follow reach its
        // widgets.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }
    template <typename T = QWidget>
    T *child(const QString &name)
    {
        T *w = form->findChild<T *>(name);
        // EXPECT rather than ASSERT, because the function returns a value. A missing name fails
        // the test and returns null.
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    void click(const QString &name) { QTest::mouseClick(child<QWidget>(name), Qt::LeftButton); }
    void type(const QString &editName, const QString &text)
    {
        QWidget *edit = child<QWidget>(editName);
        edit->setFocus();
        // Each character is sent as text with Key_unknown, so non-ASCII letters such as "ë" arrive
        // as they are.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::KeyAction::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    QTemporaryDir root;
    QString central;
    // This session plays the other user, such as the launcher or another manager, and every
    // fixture cursor uses it.
    lx::db::TSession check{u"other-user"_s};
    std::unique_ptr<Zandor::TMainCDBZANDOR> form;
    lx::ui::ScriptedBoxes boxes;

private:
    int m_key = 10; // below the counter's first number, as rows made before it
};

} // namespace lx::test
