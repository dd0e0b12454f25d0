/*
 * Runs the manager tests against a PostgreSQL cluster of the test's own instead of local tables.
 * After the base setup it creates the cluster and a database, writes the server settings and maps
 * cdbzandor to that database in database.ini. It then connects the check session and creates the
 * central tables. When no server programs are available, the test is skipped.
 */
#pragma once

#include "tests/support/privatecluster.h"
#include "tests/support/serversettings.h"
#include "tests/utilities/manager/managerfixture.h"

#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/databases.h"
#include "platform/text/inifile.h"

namespace lx::test {

// The manager's register on a PostgreSQL server of the test's own, which a test can stop and start.
class ManagerOnServerFixture : public ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        // The base setup may fail fatally, and the steps below would then use an invalid root.
        if (HasFatalFailure())
            return;
        if (!cluster.available())
            GTEST_SKIP() << "no PostgreSQL server programs to run a server of this test's own";
        ASSERT_TRUE(cluster.create()) << cluster.error().toStdString();
        lx::db::CreateRemoteDatabase(cluster.account(), u"zandor"_s);
        ASSERT_TRUE(WriteServerSettings(root.path(), cluster.account()));
        lx::IniFile names(central + u"/database.ini"_s);
        names.writeString(u"remotedatabase"_s, u"cdbzandor"_s, u"zandor"_s);
        ASSERT_TRUE(names.save());
        // This runs after the server settings and database.ini are written.
        SetUpDatabases(central, check, Aliases::Central);
        lx::schema::CreateMissingTables(check.Database(Aliases::Central), lx::schema::DatabaseKind::Central);
    }

    PrivateCluster cluster;
};

} // namespace lx::test
