#pragma once

#include "utilities/care/caresection.h"

#include <memory>

namespace lx::db {
class TTable;
}

namespace Care {

// The care overview's section of the reading product Pelmo: where the pupil reads, how far he
// came in his last 8 turns, and advice on the show mode, durations and norm.
class Tdmpelmo : public TCareSection
{
public:
    explicit Tdmpelmo(const TReportContext &context);
    ~Tdmpelmo() override;

    // The name of a show mode; empty for a value without one.
    static QString ShowModeName(int toonWijze);

protected:
    QString ProductName() const override { return QStringLiteral("Pelmo"); }
    void OpenTables() override;
    int SettingsRowCount() override;
    void WriteBody() override;

private:
    bool EnoughTurns();
    int Gained();
    void WriteStatus(int kind);
    void WriteBand(int gainPercent);
    void WriteAdvice(int gainPercent);
    void WriteTooHard();
    void WriteTooEasy();
    void WriteTypingList();
    QString FirstListWord();
    bool ListHasSentences();
    bool ListHasSeveralSyllables();
    void GoToCurrentList();

    std::unique_ptr<lx::db::TTable> tbPupilSettings;
    std::unique_ptr<lx::db::TTable> tbResults;
    std::unique_ptr<lx::db::TTable> tbWordListMaps;
    std::unique_ptr<lx::db::TTable> tbWordLists;
    std::unique_ptr<lx::db::TTable> tbTypeLists;
    int m_turns = 0;
};

} // namespace Care
