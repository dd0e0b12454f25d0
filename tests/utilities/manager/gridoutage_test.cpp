// The manager on a school whose register is on a server that goes away while the pupils' grid is
// on screen: the grid keeps showing what it read, the outage is told once, after the paint and
// not from within it, and keys typed meanwhile reach the grid.

#include "tests/utilities/manager/serverfixture.h"

#include "foundation/settings/databases.h"
#include "foundation/settings/startup.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>

using namespace Qt::StringLiterals;
using lx::ui::Answer;
using lx::ui::BoxKind;

namespace {

// Qt's complaint about a paint left unfinished by a box opened within it.
int paintWarnings = 0;
QtMessageHandler previousHandler = nullptr;

void countPaintWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(u"endPaint"_s) || message.contains(u"active painter"_s))
        ++paintWarnings;
    if (previousHandler)
        previousHandler(type, context, message);
}

// The boxes, noting whether the grid was being painted when one opened.
class BoxesBesidePaint : public lx::ui::ScriptedBoxes
{
public:
    Answer show(QWidget *parent, BoxKind kind, const QString &title, const QString &text) override
    {
        if (grid && grid->viewport()->paintingActive())
            ++openedInPaint;
        return ScriptedBoxes::show(parent, kind, title, text);
    }
    QPointer<QTableView> grid;
    int openedInPaint = 0;
};

// Counts the keys that reach a widget.
class KeyCounter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++keys;
        return false;
    }
    int keys = 0;
};

class GridOutage : public lx::test::ManagerOnServerFixture
{
protected:
    void SetUp() override
    {
        ManagerOnServerFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        previousHandler = qInstallMessageHandler(countPaintWarnings);
        paintWarnings = 0;
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        ManagerFixture::TearDown();
    }

    // The manager as its program starts it.
    void start()
    {
        ASSERT_TRUE(Startup::Run([this] { form = std::make_unique<Zandor::TMainCDBZANDOR>(); }));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        click(u"TabPupils"_s);
        grid = child<QTableView>(u"DBGrid2"_s);
        ASSERT_NE(grid, nullptr);
        boxes.grid = grid;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (!grid->isColumnHidden(c))
                column = c;
        }
    }

    // The texts of the rows in sight, top to bottom.
    QStringList rowsInSight()
    {
        QStringList texts;
        const int top = grid->rowAt(0);
        int bottom = grid->rowAt(grid->viewport()->height() - 1);
        if (bottom < 0)
            bottom = grid->model()->rowCount() - 1;
        for (int row = top; row >= 0 && row <= bottom; ++row)
            texts << grid->model()->index(row, column).data().toString();
        return texts;
    }

    // Scrolls and paints as the teacher's scrolling does. A read that fails within the paint and
    // is thrown out of it fails the test (in the program the box opened there).
    void scrollAndPaint(bool toBottom)
    {
        try {
            if (toBottom)
                grid->scrollToBottom();
            else
                grid->scrollToTop();
            grid->viewport()->repaint();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "thrown out of the grid's paint: " << e.what();
        }
    }

    BoxesBesidePaint boxes;
    QTableView *grid = nullptr;
    int column = 0;
};

TEST_F(GridOutage, ARepaintDuringAnOutageShowsTheRowsHeldAndTellsItOnceAfterThePaint)
{
    QStringList pupils;
    for (int i = 0; i < 150; ++i)
        pupils << u"Leerling%1"_s.arg(i, 3, 10, QChar(u'0'));
    addGroup(u"A"_s, pupils);
    start();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(grid->model()->rowCount(), 150);
    scrollAndPaint(false);
    const QStringList held = rowsInSight();
    ASSERT_GE(held.size(), 3);
    ASSERT_TRUE(held.first().startsWith(u"Leerling000"_s)) << held.join(u", "_s).toStdString();
    ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();

    ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
    // The last rows were never read: the paint at the end reads them, and the server is away.
    scrollAndPaint(true);
    scrollAndPaint(false);
    EXPECT_TRUE(boxes.texts().isEmpty()) << "told within the paint: " << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // What the grid held stays, as many rows as before.
    EXPECT_EQ(grid->model()->rowCount(), 150);
    EXPECT_EQ(rowsInSight(), held);
    // A key typed before the message reaches the grid (no pupil's name starts with it).
    KeyCounter counter;
    grid->installEventFilter(&counter);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Z);
    grid->removeEventFilter(&counter);
    EXPECT_EQ(counter.keys, 1);

    // Told after the paint, from the event loop: once, however often the grid paints meanwhile,
    // and also when the grid tries again by itself while the server is still away.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.texts().isEmpty(); }, 5000)) << "not told";
    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.texts().first().contains(u"niet bereikbaar"_s)) << boxes.texts().first().toStdString();
    EXPECT_EQ(boxes.shown().front().kind, BoxKind::Error);
    for (int i = 0; i < 5; ++i) {
        scrollAndPaint(true);
        scrollAndPaint(false);
        QTest::qWait(20);
    }
    QTest::qWait(2500);
    scrollAndPaint(false);
    EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(rowsInSight(), held);
    EXPECT_EQ(boxes.openedInPaint, 0);
    EXPECT_EQ(paintWarnings, 0);

    // Back: the grid reads its rows again by itself, the last ones too.
    ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
    const auto lastRowShown = [&] {
        scrollAndPaint(true);
        const QStringList rows = rowsInSight();
        return !rows.isEmpty() && rows.last().startsWith(u"Leerling149"_s);
    };
    EXPECT_TRUE(QTest::qWaitFor(lastRowShown, 15000)) << rowsInSight().join(u", "_s).toStdString();
    EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString();

    // A later outage is a new one: told again, once.
    ASSERT_TRUE(cluster.stop()) << cluster.error().toStdString();
    scrollAndPaint(false);
    scrollAndPaint(true);
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.texts().size() >= 2; }, 5000)) << "not told again";
    EXPECT_EQ(boxes.texts().size(), 2) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(grid->model()->rowCount(), 150);
    EXPECT_EQ(boxes.openedInPaint, 0);
    EXPECT_EQ(paintWarnings, 0);

    // The outage ends before the test does, so the next one is told as well.
    ASSERT_TRUE(cluster.start()) << cluster.error().toStdString();
    const auto firstRowShown = [&] {
        scrollAndPaint(false);
        const QStringList rows = rowsInSight();
        return !rows.isEmpty() && rows.first().startsWith(u"Leerling000"_s);
    };
    EXPECT_TRUE(QTest::qWaitFor(firstRowShown, 15000)) << rowsInSight().join(u", "_s).toStdString();
}

} // namespace
