#pragma once

#include <QString>

class QWidget;

namespace lx::sheets {

// Hands a word list to the worksheet form: writes the list's text to "sheet.txt" in the
// program's temporary folder, shows the form modally with the title in its footer, and removes
// the file again, also when the form fails. True when a sheet was printed.
bool ShowWorksheet(const QString &listLines, const QString &sheetTitle, QWidget *parent);

} // namespace lx::sheets
