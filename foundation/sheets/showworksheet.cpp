/*
 * Passes a word list to the worksheet form through a temporary file whose lifetime is tied to one
 * ShowWorksheet call.
 */
#include "foundation/sheets/showworksheet.h"

#include "foundation/sheets/brsheets.h"
#include "platform/text/cp1252.h"
#include "platform/ui/application.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace lx::sheets {

namespace {

// The hand-over file never outlives the form.
struct SheetFile
{
    QString path = TBrSheetsForm::SheetFileName();
    ~SheetFile() { QFile::remove(path); }
};

} // namespace

bool ShowWorksheet(const QString &listLines, const QString &sheetTitle, QWidget *parent)
{
    SheetFile file;
    // Removes a file left behind before writing it anew.
    QFile::remove(file.path);
    QString error;
    if (!lx::cp1252::writeText(file.path, listLines, lx::FileRights::OwnerAndGroup, &error, lx::Durability::Temporary))
        throw lx::ui::UserError(u"Ik kan de woordenlijst niet klaarzetten voor het werkblad. "_s + error);
    // The form reads the file in its constructor. If that read or the writing above throws, the
    // destructor of SheetFile still removes the file.
    TBrSheetsForm form(parent);
    form.SheetTitle = sheetTitle;
    form.exec();
    return form.Printed;
}

} // namespace lx::sheets
