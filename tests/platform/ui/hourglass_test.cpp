/*
 * Checks that lx::ui::Hourglass shows the wait cursor as long as any instance lives, nested ones
 * included, and that no override cursor is left once the last one ends, even when an exception
 * leaves its scope.
 */
#include "platform/ui/hourglass.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

bool waitCursorShown()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

} // namespace

TEST(Hourglass, ShowsTheWaitCursorWhileAlive)
{
    // This fails early if an earlier test left a cursor set, because the final check for nullptr
    // would then prove nothing.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        lx::ui::Hourglass hourglass;
        EXPECT_TRUE(waitCursorShown());
        {
            lx::ui::Hourglass nested;
            EXPECT_TRUE(waitCursorShown());
        }
        EXPECT_TRUE(waitCursorShown());
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Hourglass, RestoresTheCursorWhenAnExceptionPasses)
{
    try {
        lx::ui::Hourglass hourglass;
        throw std::runtime_error("mislukt");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
