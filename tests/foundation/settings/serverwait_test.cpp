// The wait for the school's server after "Ja": it asks the server on each poll, closes by itself
// when the server answers, can be left with "Stoppen", and gives up after its polls.

#include "foundation/settings/serverwait.h"
#include "tests/support/modal.h"

#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ServerWait, ClosesByItselfOnThePollWhereTheServerAnswers)
{
    int asked = 0;
    TServerWaitForm form([&asked] { return ++asked == 3; }, nullptr, 10, 20);
    EXPECT_TRUE(form.Wait());
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(form.Polls(), 3);
    EXPECT_FALSE(form.isVisible());
}

TEST(ServerWait, StoppenEndsTheWaitWithoutTheServer)
{
    int asked = 0;
    // Polls far apart: the click comes before the first.
    TServerWaitForm form([&asked] { return ++asked > 0; }, nullptr, 10, 600000);
    bool stopShown = false;
    auto stop = lx::test::OnModal(u"ServerWait"_s, [&stopShown](QDialog *dialog) {
        auto *button = dialog->findChild<QPushButton *>(u"btStop"_s);
        ASSERT_NE(button, nullptr);
        stopShown = button->isVisible() && button->text() == u"Stoppen"_s;
        button->click();
    });
    EXPECT_FALSE(form.Wait());
    EXPECT_TRUE(stopShown);
    EXPECT_EQ(asked, 0);
}

TEST(ServerWait, GivesUpAfterItsPollsWithTheBarFull)
{
    int asked = 0;
    TServerWaitForm form([&asked] {
        ++asked;
        return false;
    }, nullptr, 4, 20);
    EXPECT_FALSE(form.Wait());
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(form.pbWait->value(), form.pbWait->maximum());
}

// A school without a server has nothing to wait for.
TEST(ServerWait, ASchoolWithFoldersAnswersAlways)
{
    EXPECT_TRUE(ServerWait::SchoolServerAnswers(u"/nonexistent/lxnet3"_s));
}

} // namespace
