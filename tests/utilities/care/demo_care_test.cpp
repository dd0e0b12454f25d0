// The care overview on the demo school that `lxinstall --demo` makes: the first demo pupil has
// a section of every product beside this one, and the window goes on to a pupil of another group.

#include "tests/support/demoschool.h"

#include "utilities/care/halvetform.h"

#include "foundation/helpers/xdos.h"
#include "platform/db/table.h"
#include "platform/desktop/registry.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class DemoCareOverview : public lx::test::DemoSchoolTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(registry.isValid());
        lx::desktop::setRegistryFolder(registry.path());
        XDos::SetMainDir(QDir::cleanPath(ProductDir() + u"/../halvet"_s));
    }
    void TearDown() override
    {
        lx::db::TSession::Default().SetActive(false);
        lx::desktop::setRegistryFolder(QString());
    }
    QTemporaryDir registry;
};

TEST_F(DemoCareOverview, TheFirstPupilHasASectionOfEveryProduct)
{
    ASSERT_TRUE(QFile::exists(ProductDir() + u"/../halvet/halvet"_s));
    THalvetForm form;
    form.show();
    for (QAction *menu : {form.Tormina31, form.Pelmo31, form.Lexvane31, form.Varnix31})
        EXPECT_TRUE(menu->isVisible()) << menu->text().toStdString();

    // The demo's sibling data belongs to its first pupils: find the one with Varnix texts.
    bool found = false;
    for (form.tbPupilMaps().First(); !form.tbPupilMaps().Eof() && !found; form.tbPupilMaps().Next()) {
        for (form.tbPupils().First(); !form.tbPupils().Eof(); form.tbPupils().Next()) {
            const QString report = form.RichEdit1->toPlainText();
            const QString name = form.tbPupils().FieldByName(u"FirstName"_s).AsString();
            if (!report.contains(u"%1 heeft de volgende teksten gemaakt."_s.arg(name)))
                continue;
            found = true;
            EXPECT_TRUE(report.contains(u"algemene indruk: zeer goed"_s)) << report.toStdString();
            EXPECT_TRUE(report.contains(u"\nPelmo\n"_s)) << report.toStdString();
            EXPECT_TRUE(report.contains(u"%1 heeft nu 8 keer met de woordenlijstmap"_s.arg(name))) << report.toStdString();
            EXPECT_TRUE(report.contains(u"\nLexvane\n"_s));
            EXPECT_TRUE(report.contains(u"De automatisering van de sommen tot 10"_s) || report.contains(u"Van de sommen tot 10 is nu"_s));
            break;
        }
    }
    EXPECT_TRUE(found) << "no demo pupil with Varnix texts";
}

} // namespace
