#pragma once

#include "foundation/print/printtext.h"

class QAbstractItemModel;

namespace lx::printing {

// Prints the columns of a table model (the grid model of a table cursor shows its visible
// fields) as a table: a bold underlined title, an underlined header row of the column labels
// and one line per row, each column starting at its own tab stop. "true" and "false" print as
// "ja" and "nee".
class TDBPrintTable : public TPrintText
{
public:
    using TPrintText::TPrintText;

    // An empty model starts no job.
    void PrintTable(const QAbstractItemModel &model, const QString &title);
    // Tab-separated cells: the n-th TAB of a call moves to stop n.
    void PrintBuffer(TPrintPosition &pos, QStringView text) override;

private:
    QString cellText(const QAbstractItemModel &model, int row, int column) const;
};

// Prints the model as a table under the title.
void PrintDataSet(const QAbstractItemModel &model, const QString &title);

} // namespace lx::printing
