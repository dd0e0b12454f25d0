#pragma once

#include "foundation/reports/resultrules.h"
#include "utilities/care/caresection.h"

#include <memory>

namespace lx::db {
class TTable;
}

namespace Care {

// The care overview's section of this product: the pupil's turns in his current exercise
// folder, advice, the typing note and his most difficult words.
class Tdmlx : public TCareSection
{
public:
    explicit Tdmlx(const TReportContext &context);
    ~Tdmlx() override;

    // Turns counted as passed, by the rule of the report builder and the progress view.
    int PassedCount();

protected:
    QString ProductName() const override { return QStringLiteral("Lexvane"); }
    void OpenTables() override;
    int SettingsRowCount() override;
    void WriteBody() override;

private:
    // The pupil's turns in his current folder, in the order of the results cursor.
    QList<Reports::TTurnFacts> Turns();
    void WriteSummary(const QList<Reports::TTurnFacts> &turns);
    void WriteTypingNote(const QList<Reports::TTurnFacts> &turns);
    void WriteDifficultWords();

    std::unique_ptr<lx::db::TTable> tbPupilSettings;
    std::unique_ptr<lx::db::TTable> tbResults;
    std::unique_ptr<lx::db::TTable> tbExerciseMaps;
};

} // namespace Care
