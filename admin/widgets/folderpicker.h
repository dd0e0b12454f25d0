#pragma once

#include "admin/widgets/headingdelegate.h"

#include <QDialog>

#include <memory>

class QLabel;
class QTableView;

namespace lx::db {
class TTable;
}

namespace lx::admin {

// What the pickers of a folder and one of its items share: the folders as a grid of names, the
// items of the current folder below their headings, and an OK on a heading that moves on to the
// first item below it. A subclass opens tbMaps and its detail tbItems, then builds both grids.
class TFolderPickerForm : public QDialog
{
    Q_OBJECT
public:
    ~TFolderPickerForm() override;

    QTableView *grMaps = nullptr;

    void done(int result) override;

protected:
    // mapKey and itemKey: the numbering fields of a folder and of an item; noItemMessage: the
    // warning when only headings are left below the current row.
    TFolderPickerForm(QWidget *parent, const QString &mapKey, const QString &itemKey, const QString &noItemMessage);

    // The folders' names, without a header, behind the label's shortcut.
    void BuildMapsGrid(QLabel *label);
    // The items below their headings; ItemChanged runs when another item becomes
    // current or the folder's items change.
    QTableView *BuildItemsGrid(const QString &name, QLabel *label, THeadingDelegate::Kind kind);
    virtual void ItemChanged() = 0;
    // On OK with an item current: false keeps the picker open (the subclass shows why).
    virtual bool CanTake() { return true; }

    void LocateMap(int mapNo);
    int MapNo() const;
    void LocateItem(int itemNo);
    int ItemNo() const;

    std::unique_ptr<lx::db::TTable> tbMaps;
    std::unique_ptr<lx::db::TTable> tbItems;

private:
    // Steps forward from the current row to the first item; false when only headings are left.
    bool MoveToItem();

    QString m_mapKey;
    QString m_itemKey;
    QString m_noItemMessage;
};

} // namespace lx::admin
