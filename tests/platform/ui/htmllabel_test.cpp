/*
 * Tests the link clicks of THTMLabel and the lx::test::OnModal helper that answers modal dialogs.
 * LinkPage shows a label with one link named open, and link() gives the centre of that link's
 * rectangle as the click point. The guard tests check its failure texts, that it stops its timer,
 * and that it waits for a dialog that is queued.
 */
#include "platform/ui/htmllabel.h"

#include "tests/support/modal.h"

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct LinkPage
{
    LinkPage()
    {
        window.resize(300, 80);
        auto *layout = new QVBoxLayout(&window);
        label = new lx::ui::THTMLabel(&window);
        label->setHtml(u"Klik <a href=\"open\">hier</a> om te openen."_s);
        layout->addWidget(label);
        window.show();
    }
    QPoint link() const { return label->anchorRect(u"open"_s).center(); }

    QWidget window;
    lx::ui::THTMLabel *label = nullptr;
};

TEST(HtmlLabel, ReportsALinkClickOnceTheReleaseIsOver)
{
    LinkPage page;
    QSignalSpy clicked(page.label, &lx::ui::THTMLabel::clicked);
    QSignalSpy anchor(page.label, &lx::ui::THTMLabel::anchorClicked);
    QTest::mouseClick(page.label, Qt::LeftButton, {}, page.link());
    EXPECT_EQ(anchor.count(), 0); // not from inside the release
    // anchorClicked comes only once the posted events are handled, so it is not sent from inside
    // the release.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(anchor.count(), 1);
    EXPECT_EQ(anchor.at(0).at(0).toString(), u"open"_s);
    EXPECT_EQ(clicked.count(), 1);

    // Beside the link: a click, no link.
    QTest::mouseClick(page.label, Qt::LeftButton, {}, QPoint(2, page.link().y()));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(anchor.count(), 1);
}

// The form a link opens gets the mouse from its first click.
TEST(HtmlLabel, AFormOpenedFromALinkTakesTheMouse)
{
    LinkPage page;
    int result = -1;
    // The dialog runs its own loop inside this slot; the test shows that the OK click still
    // reaches it.
    QObject::connect(page.label, &lx::ui::THTMLabel::anchorClicked, &page.window, [&] {
        QDialog form(&page.window);
        auto *ok = new QPushButton(u"OK"_s, &form);
        ok->setObjectName(u"ok"_s);
        QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
        result = form.exec();
    });
    // The guard is set up before the click because exec() blocks until the dialog ends. Its
    // callback presses OK, and Wait() reports whether a dialog came.
    auto answer = lx::test::OnModal<QDialog>(
        [](QDialog *form) { QTest::mouseClick(form->findChild<QPushButton *>(u"ok"_s), Qt::LeftButton); });
    QTest::mouseClick(page.label, Qt::LeftButton, {}, page.link());
    ASSERT_TRUE(answer.Wait());
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST(ModalGuard, FailsWhenNoDialogCame)
{
    EXPECT_NONFATAL_FAILURE(
        { auto never = lx::test::OnModal<QDialog>([](QDialog *) {}, 300); }, "no dialog of type QDialog was shown");
}

TEST(ModalGuard, ADialogLeftOpenFailsInSecondsAndIsClosed)
{
    static int result = -1;
    EXPECT_NONFATAL_FAILURE(
        {
            auto ignored = lx::test::OnModal<QDialog>([](QDialog *) {}, 5000, 300);
            QDialog form;
            result = form.exec();
        },
        "stayed open after the test's answer");
    // The guard closes the dialog that was left open, so exec() returns Rejected.
    EXPECT_EQ(result, QDialog::Rejected);
}

// A watch that saw nothing leaves nothing behind for a later dialog.
TEST(ModalGuard, StopsItsTimerAtItsEnd)
{
    EXPECT_NONFATAL_FAILURE({ auto never = lx::test::OnModal<QDialog>([](QDialog *) {}, 200); }, "no dialog");
    QDialog later;
    // If the earlier watch were still running, it could act on this dialog. The accept after 600
    // ms ends exec() on its own, so Accepted shows that nothing else closed it.
    QTimer::singleShot(600, &later, &QDialog::accept);
    EXPECT_EQ(later.exec(), QDialog::Accepted);
}

// The guard waits for a form whose opening is queued behind the click.
TEST(ModalGuard, WaitsForAQueuedForm)
{
    QWidget owner;
    int result = -1;
    {
        auto answer = lx::test::OnModal<QDialog>([](QDialog *form) { form->accept(); });
        QMetaObject::invokeMethod(
            &owner,
            [&] {
                QDialog form(&owner);
                result = form.exec();
            },
            Qt::QueuedConnection);
    }
    EXPECT_EQ(result, QDialog::Accepted);
}

} // namespace
