#pragma once

#include "tests/exercises/moduleform.h"
#include "tests/e2e/exercises/pupildriver.h"
#include "tests/support/modal.h"

#include "foundation/cells/wordbankcell.h"
#include "foundation/typelist/typelist.h"
#include "pupil/launcher/topract.h"

#include <QTest>

namespace lx::test {

using namespace Qt::StringLiterals;

// Whole runs of the exercise modules, started from the launcher on the demo school
// as a pupil starts them, with the Results row read back afterwards.
class ExerciseTurn : public ModuleFormTest
{
protected:
    int groupOf(int pupil)
    {
        auto pupils = table(Aliases::Central, u"pupils"_s);
        pupils->Locate(u"PupilNo"_s, pupil);
        return pupils->FieldByName(u"PupilMapNo"_s).AsInteger();
    }
    int currentExercise(int pupil)
    {
        auto settings = table(Aliases::Product, u"PSettings"_s);
        settings->Locate(u"PupilNo"_s, pupil);
        const int exercise = settings->FieldByName(u"ExerciseNo"_s).AsInteger();
        m_check.SetActive(false);
        return exercise;
    }
    // The launcher comes up on this pupil, as the last one who worked on this computer.
    void rememberPupil(int pupil)
    {
        auto registry = lx::desktop::openRegistrySection();
        registry->setValue(u"LastPupilMapWorked"_s, groupOf(pupil));
        registry->setValue(u"LastPupilWorked"_s, pupil);
        m_check.SetActive(false);
    }
    // The pupil's typing list starts empty.
    void clearTypeList(int pupil)
    {
        auto list = table(Aliases::Product, TypeList::TableName);
        for (list->First(); !list->Eof();) {
            if (list->FieldByName(u"PupilNo"_s).AsInteger() == pupil)
                list->Delete();
            else
                list->Next();
        }
        list.reset();
        m_check.SetActive(false);
    }
    // One turn: the launcher comes up on the pupil, "Oefenen." is clicked, the driver plays.
    QString turn(int pupil, PupilDriver &driver)
    {
        rememberPupil(pupil);
        m_arrows.stop();  // the driver answers the arrows here, as a pupil clicks them
        lx::pupil::TMainFormLXNETPupil form;
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.CurrentPupilNo(), pupil);
        driver.start();
        lx::test::ClickAndFinish(form.btOK);
        driver.stop();
        EXPECT_TRUE(driver.exerciseSeen);
        EXPECT_FALSE(driver.gaveUp);
        return form.InfoCell->CellText();
    }
};

} // namespace lx::test
