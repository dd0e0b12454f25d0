/*
 * Builds the pupils' standard button as a word-bank cell with a fixed rounded frame, white back,
 * bold centred 18-pixel text and a pointing cursor, plus a small cell script that sets another
 * frame colour while the mouse is over it.
 */
#include "exercises/support/buttoncell.h"

#include "foundation/cells/wordbankcell.h"

using namespace Qt::StringLiterals;

namespace lx::exercise {
namespace {

// Frame colour at rest; the script's onmouseleave line writes the same value back, so the two must
// be changed together.
constexpr lx::ui::TColor kButtonLine = 0x00FFBD35;

QStringList buttonScript()
{
    return {u"onmouseenter;"_s, u"ThisCell.LineColor:=$00C48400;"_s, u"end;"_s, QString(),
            u"onmouseleave;"_s, u"ThisCell.LineColor:=$00FFBD35;"_s, u"end;"_s};
}

} // namespace

lx::cells::TWordBankCell *MakeButtonCell(QWidget *parent, const QString &name, const QString &text,
                                         const QString &hint, const QRect &geometry)
{
    auto *cell = new lx::cells::TWordBankCell(parent);
    cell->setObjectName(name);
    cell->SetCellText(text);
    cell->setToolTip(hint);
    cell->setGeometry(geometry);
    cell->SetTextAlign(lx::cells::taCenterCenter);
    cell->SetRoundedCorners(true);
    cell->SetRoundCornerWidth(12);
    cell->SetRoundCornerHeight(12);
    cell->SetLineWidth(3);
    cell->SetLineColor(kButtonLine);
    cell->SetBackColor(0x00FFFFFF);
    QFont font(u"Arial"_s);
    font.setPixelSize(18);
    font.setBold(true);
    cell->setFont(font);
    cell->SetScript(buttonScript());
    cell->setCursor(Qt::PointingHandCursor);
    return cell;
}

} // namespace lx::exercise
