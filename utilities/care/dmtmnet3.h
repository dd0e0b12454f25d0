#pragma once

#include "utilities/care/caresection.h"

#include <QDate>

#include <memory>

class TXStringList;

namespace lx::db {
class TTable;
}

namespace Care {

// The care overview's section of the arithmetic product Tormina: the last 8 turns, the place in
// the exercise folder, what the product did with the pupil, the automation levels and the
// hardest sums.
class Tdmtm : public TCareSection
{
public:
    explicit Tdmtm(const TReportContext &context);
    ~Tdmtm() override;

    // Percentage of the `total` sums of a level answered in time at least `norm` times; a line
    // whose count cannot be read counts as not yet there.
    static int LevelProgress(TXStringList &levels, int norm, int total);

protected:
    QString ProductName() const override { return QStringLiteral("Tormina"); }
    void OpenTables() override;
    int SettingsRowCount() override;
    void WriteBody() override;

private:
    struct Turn
    {
        QString exerciseName;
        int exerciseMapNo = 0;
        int exercisePageNo = 0;
        int bt = 0;
        int itemCount = 0;
        int afgebroken = 0;
        QDate date;
        bool ok = false;
        QString status;
    };
    std::vector<Turn> LastTurns(); // newest first, at most 8
    bool PassGates(const std::vector<Turn> &last);
    void WriteImpression(int passed);
    void WritePosition();
    void WriteSummary(const std::vector<Turn> &last, int passed);
    void WriteTimeShort(const std::vector<Turn> &last);
    void WriteSetBack(const std::vector<Turn> &last);
    void WriteMostPractised(const std::vector<Turn> &last);
    void WriteTestModeHint(const std::vector<Turn> &last, int passed);
    void WriteAborted(const std::vector<Turn> &last);
    void WriteAutomationLevels();
    void WriteHardestSums();
    int Setting(const QString &field) const;

    std::unique_ptr<lx::db::TTable> tbPupilSettings;
    std::unique_ptr<lx::db::TTable> tbResults;
    std::unique_ptr<lx::db::TTable> tbExerciseMaps;
    std::unique_ptr<lx::db::TTable> tbExercises;
    int m_turns = 0;
};

} // namespace Care
