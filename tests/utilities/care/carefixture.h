/*
 * Builds a throwaway installation for care-overview tests. SetUp points the registry and MainDir
 * at temporary folders and sets the default session inactive and local. It then creates the
 * central database and this product's database under the root and adds one group row. Each test
 * may then install siblings, add rows with add or addPupil, and read the report text per product
 * with section. Everything lives in the two QTemporaryDir members, so each test starts from an
 * empty root.
 */
#pragma once

// An installation root with the central register, this product and, as the test asks, the
// sibling products Tormina and Pelmo and the Varnix tool beside each other, with the care
// overview's folder as MainDir. Rows are written straight into the tables.

#include "utilities/care/halvetform.h"

#include "foundation/helpers/xdos.h"
#include "foundation/schema/lexvaneschema.h"
#include "foundation/schema/siblingschema.h"
#include "platform/db/table.h"
#include "platform/desktop/registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace lx::test {

using namespace Qt::StringLiterals;
using Values = std::initializer_list<std::pair<QString, QVariant>>;

class CareSchool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion here ends SetUp, and gtest then skips the test body, so no test runs
        // against a half-built root.
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(registry.isValid());
        lx::desktop::setRegistryFolder(registry.path());
        QDir().mkpath(careDir());
        XDos::SetMainDir(careDir());
        auto &session = lx::db::TSession::Default();
        session.SetActive(false);
        session.SetSessionType(lx::db::TSessionType::Local);
        lx::schema::CreateEmptyDatabase(session, u"CDBZANDOR"_s, root.path() + u"/cdbzandor/data"_s,
                                        lx::schema::DatabaseKind::Central);
        lx::schema::CreateEmptyDatabase(session, u"Lexvane"_s, root.path() + u"/lxnet3/data"_s,
                                        lx::schema::DatabaseKind::Product);
        // An empty lxadmin file is written beside the product's data, as installTormina and
        // installPelmo do for theirs.
        touch(root.path() + u"/lxnet3/lxadmin"_s);
        // add returns the first pair's value, so group becomes 10, and addPupil puts every pupil
        // into this group.
        group = add(u"CDBZANDOR"_s, u"pmaps"_s, {{u"PupilMapNo"_s, 10}, {u"OrderNo"_s, 1}, {u"Name"_s, u"Groep 6"_s}});
    }

    void TearDown() override
    {
        lx::db::TSession::Default().SetActive(false);
        lx::desktop::setRegistryFolder(QString());
    }

    // SetUp creates this folder and makes it MainDir, so the form reads and writes under the
    // temporary root.
    QString careDir() const { return root.path() + u"/halvet"_s; }

    void installTormina()
    {
        auto &db = lx::db::TSession::Default().Database(u"Tormina"_s);
        db.SetDirectory(root.path() + u"/tmnet3/data"_s);
        lx::schema::CreateSiblingTables(db, lx::schema::Sibling::Tormina);
        touch(root.path() + u"/tmnet3/tmadmin"_s);
    }
    void installPelmo()
    {
        auto &db = lx::db::TSession::Default().Database(u"Pelmo"_s);
        db.SetDirectory(root.path() + u"/pelmonet3/data"_s);
        lx::schema::CreateSiblingTables(db, lx::schema::Sibling::Pelmo);
        touch(root.path() + u"/pelmonet3/pmadmin"_s);
    }

    // Parent folders are made first, so a deep path works. WriteOnly truncates an existing file. A
    // failed open returns only from touch, not from the calling test.
    static void touch(const QString &path, const QByteArray &content = {})
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // The first pair must be the row's key: its value, converted with toInt, is returned, and a
    // non-numeric first value gives 0.
    int add(const QString &alias, const QString &table, Values values)
    {
        lx::db::TTable t(alias, table);
        t.Open();
        t.Append();
        for (const auto &[name, value] : values)
            t.FieldByName(name).SetValue(value);
        t.Post();
        return values.begin()->second.toInt();
    }

    // Every pupil joins the group from SetUp; the pupil number is returned.
    int addPupil(int no, const QString &firstName, const QString &lastName = u"Jansen"_s)
    {
        return add(u"CDBZANDOR"_s, u"pupils"_s,
                   {{u"PupilNo"_s, no}, {u"PupilMapNo"_s, group}, {u"FirstName"_s, firstName}, {u"LastName"_s, lastName}});
    }

    // The lines of one product's section of the report, its heading first.
    static QStringList section(const QString &report, const QString &product)
    {
        // Only a line exactly equal to one of these names starts a section; a line that merely
        // contains a name does not.
        static const QStringList headings{u"Tormina"_s, u"Pelmo"_s, u"Lexvane"_s, u"Varnix"_s};
        QStringList lines;
        bool inside = false;
        for (const QString &line : report.split(u'\n')) {
            // For the report "Tormina\na\n\nPelmo\nb" and product Tormina, the lines Tormina, a
            // and an empty line are kept, Pelmo ends the section, and the trim below leaves
            // Tormina and a.
            if (headings.contains(line))
                inside = line == product;
            if (inside)
                lines << line;
        }
        // Trailing empty lines are dropped, so a section ends at its last text line.
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // Both folders are removed with their contents when the fixture is destroyed.
    QTemporaryDir root;
    QTemporaryDir registry;
    int group = 0;
};

} // namespace lx::test
