#pragma once

#include "tests/support/schoolfixture.h"

#include "foundation/settings/settings.h"
#include "platform/base/clock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lx::test {

// A fresh installation per test with the clock at Wednesday 4 March 2026.
class ReportSchool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_NO_FATAL_FAILURE(InstallEmptySchool(m_root.path()));
        rows = std::make_unique<SchoolRows>(ProductDir());
        lx::Clock::setFixed(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
        CFG = TCFG{};
    }
    void TearDown() override
    {
        rows.reset();
        lx::db::TSession::Default().SetActive(false);
        lx::Clock::setSource({});
    }

    QString ProductDir() const { return m_root.path() + QStringLiteral("/lxnet3"); }
    QString CentralDir() const { return m_root.path() + QStringLiteral("/cdbzandor"); }

    // Group 7 of the golden report: every kind of pupil section.
    int AddGroupSeven(const QString &address = {}, int frequency = 0, int period = 0);

    std::unique_ptr<SchoolRows> rows;
    int lockedPupil = 0;

private:
    QTemporaryDir m_root;
};

inline int ReportSchool::AddGroupSeven(const QString &address, int frequency, int period)
{
    using namespace Qt::StringLiterals;
    const int group = rows->AddGroup(u"Groep 7"_s, address, frequency, period);
    const int folder = rows->AddFolder(u"Map groep 7"_s);
    const int ex1 = rows->AddExercise(folder, 1, u"Vul de letter in: ei en ij"_s);
    const int ex2 = rows->AddExercise(folder, 2, u"Vul de letter in: au en ou"_s);
    const int dictation = rows->AddExercise(folder, 8, u"Typ het woord dat de juffrouw zegt"_s, 8);
    const QString ex1Name = u"1. Vul de letter in: ei en ij"_s;
    const QString ex2Name = u"2. Vul de letter in: au en ou"_s;
    const QString dictationName = u"8. Typ het woord dat de juffrouw zegt"_s;

    // Anna: 8 turns, 4 passed (50 %); a dictation of 9 out of 10 passes her norm of 90 and one
    // without items counts as 0 %.
    const int anna = rows->AddPupil(group, u"Anna"_s, u"de"_s, u"Wit"_s);
    rows->AddSettings(anna, folder, ex2, 90);
    rows->AddResult(anna, folder, ex1, ex1Name, 14, 14, true);
    rows->AddResult(anna, folder, ex2, ex2Name, 14, 13, true);
    rows->AddResult(anna, folder, ex2, ex2Name, 14, 5, false);
    rows->AddResult(anna, folder, ex2, ex2Name, 14, 6, false);
    rows->AddResult(anna, folder, dictation, dictationName, 10, 9, false);
    rows->AddResult(anna, folder, dictation, dictationName, 10, 10, false);
    rows->AddResult(anna, folder, dictation, dictationName, 0, 0, true);
    rows->AddResult(anna, folder, dictation, dictationName, 10, 5, true);
    // A turn in another folder does not count.
    rows->AddResult(anna, folder + 1000, ex1, ex1Name, 14, 14, true);

    // Bram: six dictations, three of them with fewer than eight words.
    const int bram = rows->AddPupil(group, u"Bram"_s, QString(), u"Bos"_s);
    rows->AddSettings(bram, folder, dictation, 80);
    for (const auto &[items, correct] : {std::pair{7, 7}, {7, 7}, {7, 6}, {10, 10}, {10, 10}, {10, 5}})
        rows->AddResult(bram, folder, dictation, dictationName, items, correct, false);

    // Cas: the central manager is editing his row.
    lockedPupil = rows->AddPupil(group, u"Cas"_s, QString(), u"Claes"_s);
    rows->AddSettings(lockedPupil, folder, ex1);
    rows->AddResult(lockedPupil, folder, ex1, ex1Name, 14, 14, true);

    // Daan: no settings in this product.
    rows->AddPupil(group, u"Daan"_s, QString(), u"Dekker"_s);

    // Eva: one passed turn and a personal word list with old, malformed and recent lines.
    const int eva = rows->AddPupil(group, u"Eva"_s, u"van"_s, u"Dam"_s);
    rows->AddSettings(eva, folder, ex2, 80,
                      u"2|hond|1-3-2026|hont|2|\r\n"
                      u"5|band|4-2-2026|bant|5|\r\n"       // exactly 28 days: stays
                      u"9|oud|3-2-2026|out|9|\r\n"         // 29 days: gone
                      u"1|boom|32-13-2026|bom|1|\r\n"      // no date
                      u"kapot\r\n"
                      u"3|rand|2-3-2026|rant|3|\r\n"
                      u"1|vuur|3-3-2026|fuur|1|\r\n"
                      u"1|paard|4-3-2026|paart|1|\r\n"_s);
    rows->AddResult(eva, folder, ex1, ex1Name, 14, 13, true);

    // Fenna <Klein> & Co: settings, no turns yet.
    const int fenna = rows->AddPupil(group, u"Fenna"_s, QString(), u"<Klein> & Co"_s);
    rows->AddSettings(fenna, folder, ex1);
    return group;
}

} // namespace lx::test
