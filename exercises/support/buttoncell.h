#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace lx::cells {
class TWordBankCell;
}

namespace lx::exercise {

// The child-friendly button of the pupils' windows: a white cell with a rounded blue frame that
// darkens under the mouse, its text centred in bold Arial.
lx::cells::TWordBankCell *MakeButtonCell(QWidget *parent, const QString &name, const QString &text,
                                         const QString &hint, const QRect &geometry);

} // namespace lx::exercise
