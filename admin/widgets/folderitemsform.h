#pragma once

#include "admin/widgets/contentgrid.h"
#include "admin/widgets/headingdelegate.h"

#include <functional>

class QMenu;

namespace lx::admin {

// What the windows of one folder's items share (its exercises, its word lists): the items below
// their headings in list order, names edited in place, and a context menu that inserts a main
// heading, a sub heading or an item where the current row stands.
class TFolderItemsForm : public TContentForm
{
    Q_OBJECT
public:
    ~TFolderItemsForm() override;

    void InsertRow(int kind); // a content::InsertKind

    QMenu *gridMenu = nullptr;

protected:
    // newItemName: the name an inserted item starts with ("Nieuwe oefening", "Nieuwe woordenlijst").
    TFolderItemsForm(QWidget *parent, int folderNo, const QString &newItemName);

    int FolderNo() const { return m_folderNo; }
    // Opens the folder's rows of the table: numbered by keyField, new rows are items of the folder,
    // stored only while folderTable still has the folder.
    void OpenItems(const QString &tableName, const QString &folderTable, const QString &folderField,
                   const QString &keyField, std::function<void(lx::db::TTable &)> beforePost);
    // The grid "DBGrid1"; the menu's item entry reads itemText.
    void BuildItemsGrid(THeadingDelegate::Kind kind, const QString &itemText);

private:
    int m_folderNo;
    QString m_newItemName;
};

} // namespace lx::admin
