// A grid over a cursor on the school's server, painted while the server is away: it shows what
// it read before, and the failure is told after the paint, once for the outage.

#include "tests/platform/db/testbackend.h"
#include "tests/support/privatecluster.h"

#include "platform/db/tablemodel.h"

#include <QApplication>
#include <QPointer>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace lxtest {
namespace {

class GridOnServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!cluster.available())
            GTEST_SKIP() << "no PostgreSQL server programs to run a server of this test's own";
        ASSERT_TRUE(lx::test::StartSchoolDatabase(cluster, session)) << cluster.error().toStdString();
        session.Database(u"Test"_s).CreateTable(itemsTable());
        items = std::make_unique<TTable>(u"Test"_s, u"Items"_s);
        items->SetSession(session);
        items->Open();
        for (int id = 1; id <= 5; ++id) {
            items->Append();
            items->FieldByName(u"Id"_s).SetAsInteger(id);
            items->FieldByName(u"Name"_s).SetAsString(u"rij %1"_s.arg(id));
            items->FieldByName(u"Code"_s).SetAsString(u"c"_s);
            items->Post();
        }
        TTableModel::SetReadFailureReport([this](const QString &message) {
            told << message;
            if (view && view->viewport()->paintingActive())
                ++toldInPaint;
        });
    }
    void TearDown() override { TTableModel::SetReadFailureReport(nullptr); }

    // The names the grid shows, top to bottom.
    QStringList shown()
    {
        QStringList names;
        const int column = model->columnOfField(u"Name"_s);
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, column).data().toString();
        return names;
    }

    // A paint that lets a failed read out of it fails the test.
    void paint()
    {
        try {
            view->viewport()->repaint();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "thrown out of the grid's paint: " << e.what();
        }
    }

    lx::test::PrivateCluster cluster;
    TSession session{u"grid"_s};
    std::unique_ptr<TTable> items;
    std::unique_ptr<TTableModel> model;
    std::unique_ptr<QTableView> view;
    QStringList told;
    int toldInPaint = 0;
};

TEST_F(GridOnServer, ARowAddedWhileTheServerIsAwayLeavesTheRowsReadShownAndIsToldOnceAfterThePaint)
{
    model = std::make_unique<TTableModel>(items.get());
    view = std::make_unique<QTableView>();
    view->setModel(model.get());
    view->resize(400, 300);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    paint();
    const QStringList before = shown();
    ASSERT_EQ(before, (QStringList{u"rij 1"_s, u"rij 2"_s, u"rij 3"_s, u"rij 4"_s, u"rij 5"_s}));

    ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
    // "Nieuw" while the server is away: the grid is told its cursor changed and paints again,
    // reading its rows anew.
    items->Append();
    paint();
    paint();
    EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The rows read before, and the one being added at the end.
    EXPECT_EQ(shown(), before + QStringList{QString()});

    EXPECT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 5000)) << "not told";
    ASSERT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
    EXPECT_TRUE(told.first().contains(u"niet bereikbaar"_s)) << told.first().toStdString();
    EXPECT_EQ(toldInPaint, 0);
    // Painted again, and tried again by the grid itself: the same outage is not told twice.
    for (int i = 0; i < 3; ++i)
        paint();
    QTest::qWait(2500);
    paint();
    EXPECT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
    items->Cancel();
    paint();
    QTest::qWait(50);
    EXPECT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
    EXPECT_EQ(shown(), before);

    // Back: another user's row shows without anything done in the grid.
    ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
    TSession other{u"other"_s};
    other.SetRemoteAccount(cluster.account());
    other.Database(u"Test"_s).SetRemoteDatabase(u"school"_s);
    TTable added(u"Test"_s, u"Items"_s);
    added.SetSession(other);
    added.Open();
    added.Append();
    added.FieldByName(u"Id"_s).SetAsInteger(6);
    added.FieldByName(u"Name"_s).SetAsString(u"rij 6"_s);
    added.FieldByName(u"Code"_s).SetAsString(u"c"_s);
    added.Post();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown().size() == 6; }, 15000)) << shown().join(u", "_s).toStdString();
    EXPECT_EQ(shown().value(5), u"rij 6"_s);
    EXPECT_EQ(told.size(), 1);
}

} // namespace
} // namespace lxtest
