#pragma once

#include "admin/compose/editor/editortext.h"

#include <QDialog>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lx::admin {

// The editor's own find dialog, shown without modality: "Volgende zoeken" asks the editor to
// search with the text and options.
class TFindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TFindDialog(QWidget *parent = nullptr);

    QString FindText() const;
    editor::TFindOptions Options() const;

    QLineEdit *edFind = nullptr;
    QCheckBox *cbWholeWord = nullptr;
    QCheckBox *cbMatchCase = nullptr;
    QRadioButton *rbUp = nullptr;
    QRadioButton *rbDown = nullptr;
    QPushButton *btFindNext = nullptr;
    QPushButton *btCancel = nullptr;

signals:
    void findNext();

protected:
    TFindDialog(QWidget *parent, bool forReplace);
    void AddOptions(QGridLayout *grid, int row, bool withDirection);
};

// The replace dialog: find-next, replace and replace all, searching down.
class TReplaceDialog : public TFindDialog
{
    Q_OBJECT
public:
    explicit TReplaceDialog(QWidget *parent = nullptr);

    QString ReplaceText() const;

    QLineEdit *edReplace = nullptr;
    QPushButton *btReplace = nullptr;
    QPushButton *btReplaceAll = nullptr;

signals:
    void replace(bool all);
};

} // namespace lx::admin
