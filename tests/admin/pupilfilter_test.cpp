// The grids that list only the pupils with a settings row look the row up while they paint: with
// the server away they keep the pupils they listed and the failure is told once, afterwards.

#include "admin/widgets/datagrid.h"

#include "platform/db/database.h"
#include "platform/db/table.h"
#include "platform/db/tablemodel.h"
#include "tests/support/privatecluster.h"

#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace lx::db;

namespace {

// Runs a PostgreSQL server of its own so that the test can stop and restart it; the test is
// skipped where the server programs are absent.
class PupilFilterOnServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!cluster.available())
            GTEST_SKIP() << "no PostgreSQL server programs to run a server of this test's own";
        ASSERT_TRUE(lx::test::StartSchoolDatabase(cluster, session)) << cluster.error().toStdString();
        session.Database(u"Test"_s).CreateTable(
            {u"Pupils"_s,
             {{u"PupilNo"_s, TFieldType::Integer}, {u"FirstName"_s, TFieldType::String, 20}},
             {{QString(), {u"PupilNo"_s}, true}}});
        session.Database(u"Test"_s).CreateTable(
            {u"PSettings"_s, {{u"PupilNo"_s, TFieldType::Integer}}, {{QString(), {u"PupilNo"_s}, true}}});
        pupils = open(u"Pupils"_s);
        settings = open(u"PSettings"_s);
        // Pupils 1 to 4 are added, but only the odd ones get a PSettings row, so the filter should
        // list kind 1 and kind 3.
        for (int no = 1; no <= 4; ++no) {
            pupils->Append();
            pupils->FieldByName(u"PupilNo"_s).SetAsInteger(no);
            pupils->FieldByName(u"FirstName"_s).SetAsString(u"kind %1"_s.arg(no));
            pupils->Post();
            if (no % 2 == 1) {
                settings->Append();
                settings->FieldByName(u"PupilNo"_s).SetAsInteger(no);
                settings->Post();
            }
        }
        // Collects each read-failure report. TearDown clears the hook so that nothing writes into
        // this fixture's list after it is gone.
        TTableModel::SetReadFailureReport([this](const QString &message) { told << message; });
    }
    void TearDown() override { TTableModel::SetReadFailureReport(nullptr); }

    std::unique_ptr<TTable> open(const QString &name)
    {
        auto t = std::make_unique<TTable>(u"Test"_s, name);
        t->SetSession(session);
        t->Open();
        return t;
    }

    // Reads the display text of one column for every row of the model, in row order.
    QStringList listed(const QAbstractItemModel &model, int column)
    {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.index(row, column).data().toString();
        return names;
    }

    lx::test::PrivateCluster cluster;
    TSession session{u"filter"_s};
    std::unique_ptr<TTable> pupils;
    std::unique_ptr<TTable> settings;
    QStringList told;
};

TEST_F(PupilFilterOnServer, ListedAgainWhileTheServerIsAwayKeepsThePupilsListedAndTellsItOnceAfterwards)
{
    TTableModel model(pupils.get());
    lx::admin::TPupilsWithSettings filter(&model, *settings, nullptr);
    QTableView view;
    filter.FollowIn(&view);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const int column = model.columnOfField(u"FirstName"_s);
    ASSERT_EQ(listed(filter, column), (QStringList{u"kind 1"_s, u"kind 3"_s}));

    ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
    // With the server stopped, neither Refresh nor an immediate repaint may throw.
    try {
        filter.Refresh();
        view.viewport()->repaint();
    } catch (const std::exception &e) {
        ADD_FAILURE() << "thrown out of the filter: " << e.what();
    }
    EXPECT_EQ(listed(filter, column), (QStringList{u"kind 1"_s, u"kind 3"_s}));
    // Nothing is reported while the failure happens; the report comes later from the event loop,
    // within 5 s.
    EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 5000)) << "not told";
    // Exactly one report, even though both the refresh and the repaint met the stopped server.
    ASSERT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
    EXPECT_TRUE(told.first().contains(u"niet bereikbaar"_s)) << told.first().toStdString();

    // Back: listed again, as the settings rows are now.
    ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
    filter.Refresh();
    // After the restart the same two pupils are listed and no further report is made.
    EXPECT_EQ(listed(filter, column), (QStringList{u"kind 1"_s, u"kind 3"_s}));
    EXPECT_EQ(told.size(), 1);
}

} // namespace
