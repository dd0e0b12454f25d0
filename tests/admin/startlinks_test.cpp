/*
 * Checks that links and a label on the start page open their modal forms. Before each link runs, a
 * handler for the expected form type is armed with OnModal. When the form comes up, the handler
 * records that it appeared and closes it with the form's own button. The test then reads that
 * record.
 */
#include "tests/admin/adminschool.h"
#include "tests/support/modal.h"

#include "admin/homework/homediskbyteacher.h"
#include "admin/results/brlog.h"
#include "admin/results/brplists.h"
#include "admin/results/hhist.h"
#include "admin/start/mainformlxnet.h"
#include "platform/ui/htmllabel.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::admin::TMainFormLXNET;

namespace {

class StartPageLinks : public lx::test::AdminSchool {};

// Opens the form through the start page and closes it with its own button.
template <class TForm>
bool opens(TMainFormLXNET &page, const QString &label, const QString &href, QPushButton *TForm::*close)
{
    bool opened = false;
    // The guard is armed before RunLink, since the form shows during that call. It is held in a
    // variable so it stays armed until the function returns.
    auto onForm = lx::test::OnModal<TForm>([&](TForm *form) {
        opened = true;
        (form->*close)->click();
    });
    page.RunLink(label, href);
    return opened;
}

TEST_F(StartPageLinks, ResultsAndStickLinksOpenTheirForms)
{
    TMainFormLXNET page;
    EXPECT_TRUE(opens<lx::admin::ThHistogramForm>(page, u"htmResults"_s, u"StaafDiagram"_s,
                                                  &lx::admin::ThHistogramForm::OKButton));
    EXPECT_TRUE(opens<lx::admin::TBrPersonalListForm>(page, u"htmResults"_s, u"MoeilijkeWoorden"_s,
                                                      &lx::admin::TBrPersonalListForm::CloseButton));
    EXPECT_TRUE(opens<lx::admin::THomeDiskByTeacherForm>(page, u"htmDisk"_s, u"MaakEenHuiswerkDiskette"_s,
                                                         &lx::admin::THomeDiskByTeacherForm::btExit));
    // The disk label offers exactly these two anchors, in this order.
    EXPECT_EQ(page.HtmlLabel(u"htmDisk"_s)->anchors(),
              (QStringList{u"MaakEenHuiswerkDiskette"_s, u"BekijkResultatenHuiswerkDisk"_s}));
}

TEST_F(StartPageLinks, LogbestandOpensTheActivityLog)
{
    TMainFormLXNET page;
    page.show();
    bool opened = false;
    auto onBrLogForm = lx::test::OnModal<lx::admin::TBrLogForm>([&](lx::admin::TBrLogForm *log) {
        // The flag is set only when the log form opens with this title, so a wrongly titled form
        // counts as a failure.
        opened = log->windowTitle() == u"Leerlingen"_s;
        log->btExit->click();
    });
    QTest::mouseClick(page.Label4, Qt::LeftButton, {}, QPoint(4, 4));
    // Wait says whether the form came up at all; opened adds the title check on top of that.
    EXPECT_TRUE(onBrLogForm.Wait());
    EXPECT_TRUE(opened);
}

} // namespace
