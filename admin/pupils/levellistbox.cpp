/*
 * Shows a LevelList as a list of lines and reports clicks on them without changing any tick
 * itself. SetLevels stores each line's tag, exercise number and tick as item data.
 * LevelLineDelegate paints every row from that data: the background, the check box at CheckRect, a
 * green arrow where the line's exercise number equals CurrentExerciseNo, and then the text from
 * TextX. A left press left of MarkerX, or Space, emits checkClicked, and any other left press on a
 * line emits lineClicked. The receiver then writes the new ticks back with SetChecked.
 */
#include "admin/pupils/levellistbox.h"

#include "foundation/levels/levellist.h"
#include "foundation/levels/unfinished.h"
#include "platform/ui/htmllabel.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace lx::admin {

namespace {

// Side of the square check box in pixels; CheckRect centres it vertically in the row.
constexpr int BoxSize = 12;

// The current-level marker: a small green arrow pointing at the line.
void drawMarker(QPainter &painter, const QRect &line)
{
    // Centres the 9-pixel arrow in the row: with LineHeight 15 it spans top+3 to top+12, with its
    // tip at top+7.5. It runs from MarkerX 17 to 26, just before the text at TextX 30.
    const int top = line.top() + (line.height() - 9) / 2;
    QPainterPath arrow;
    arrow.moveTo(TLevelListBox::MarkerX, top);
    arrow.lineTo(TLevelListBox::MarkerX + 9, top + 4.5);
    arrow.lineTo(TLevelListBox::MarkerX, top + 9);
    arrow.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(arrow, QColor(0, 160, 0));
    painter.restore();
}

class LevelLineDelegate : public QStyledItemDelegate
{
public:
    LevelLineDelegate(TLevelListBox *box) : QStyledItemDelegate(box), m_box(box) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The width gains TextX to leave room for the box and the marker. The height is always
        // LineHeight, which lets the constructor turn on uniform item sizes.
        return {QStyledItemDelegate::sizeHint(option, index).width() + TLevelListBox::TextX, TLevelListBox::LineHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect line = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        // The base class paint is never called, so the background is filled here: Highlight for
        // the selected row, Base otherwise.
        painter->fillRect(line, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));

        QStyleOptionViewItem box = option;
        // Uses the same rectangle that CheckRect gives callers, so a drawn box and a pointed-at
        // box agree.
        box.rect = m_box->CheckRect(index.row());
        // The state is built from scratch: always enabled, with no selection or hover, and On only
        // for exactly Qt::Checked.
        box.state = QStyle::State_Enabled
                    | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        QStyle *style = m_box->style();
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, m_box);

        // Every line whose exercise number matches gets the arrow.
        if (index.data(ExerciseNoRole).toInt() == m_box->CurrentExerciseNo())
            drawMarker(*painter, line);

        const int tag = index.data(TagRole).toInt();
        QFont font = option.font;
        // Tags at or above ltSubHeading are bold; only ltMainHeading is also underlined.
        font.setBold(tag >= lx::levels::ltSubHeading);
        font.setUnderline(tag == lx::levels::ltMainHeading);
        painter->save();
        painter->setFont(font);
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(line.adjusted(TLevelListBox::TextX, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

private:
    TLevelListBox *m_box;
};

} // namespace

TLevelListBox::TLevelListBox(QWidget *parent)
    : QListWidget(parent)
{
    // The delegate is parented to the box, so it is deleted with it.
    setItemDelegate(new LevelLineDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    QFont small = font();
    // A 12-pixel font fits the fixed 15-pixel LineHeight.
    small.setPixelSize(12);
    setFont(small);
}

void TLevelListBox::SetLevels(const lx::levels::LevelList &levels)
{
    // Drops all earlier lines and the current row. m_showPages is read only in this loop, so
    // SetShowPages must come first.
    clear();
    for (int i = 0; i < levels.Count(); ++i) {
        const int tag = levels.Tag(i);
        // Only item lines get the page in front; for example, page "12" and name "Breuken" give
        // "12. Breuken". Headings always show the name alone.
        auto *item = new QListWidgetItem(tag == lx::levels::ltItem && m_showPages ? levels.Page(i) + u". "_s + levels.Name(i)
                                                                   : levels.Name(i));
        item->setData(TagRole, tag);
        item->setData(ExerciseNoRole, levels.ExerciseNo(i));
        item->setData(Qt::CheckStateRole, levels.Selected(i) ? Qt::Checked : Qt::Unchecked);
        addItem(item);
    }
}

void TLevelListBox::SetCurrentExerciseNo(int exerciseNo)
{
    m_currentExerciseNo = exerciseNo;
    viewport()->update();
}

bool TLevelListBox::IsChecked(int line) const
{
    const QListWidgetItem *it = item(line);
    // A line out of range has no item and counts as unchecked.
    return it && it->data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void TLevelListBox::SetChecked(int line, bool checked)
{
    // A line out of range is ignored.
    if (QListWidgetItem *it = item(line))
        it->setData(Qt::CheckStateRole, checked ? Qt::Checked : Qt::Unchecked);
}

QRect TLevelListBox::CheckRect(int line) const
{
    const QRect row = visualRect(model()->index(line, 0));
    // Example: a row at top 30 with height 15 gives the box x = left+2, y = 30+1, 12 by 12.
    return {row.left() + 2, row.top() + (row.height() - BoxSize) / 2, BoxSize, BoxSize};
}

void TLevelListBox::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Other buttons, and presses below the last line, keep the list's own behaviour.
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        QListWidget::mousePressEvent(event);
        return;
    }
    // Only moves the current row; the tick is left to the receiver of the signal.
    setCurrentRow(index.row());
    // Points with x below 16 count as the box, which is drawn from left+2 to left+14. From 16
    // onward the press counts as the line, marker included.
    if (event->position().x() < MarkerX - 1)
        emit checkClicked(index.row());
    else
        emit lineClicked(index.row());
}

void TLevelListBox::mouseReleaseEvent(QMouseEvent *event)
{
    // Accepting here keeps QListWidget's release handling, such as its clicked signal, from
    // running; presses alone drive this box.
    event->accept();
}

// The list's own double-click handling and its doubleClicked signal never run.
void TLevelListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is two clicks on the line or its box, no more.
    mousePressEvent(event);
}

void TLevelListBox::keyPressEvent(QKeyEvent *event)
{
    // Without a current row (-1), Space goes to the list as usual.
    if (event->key() == Qt::Key_Space && currentRow() >= 0) {
        emit checkClicked(currentRow());
        return;
    }
    QListWidget::keyPressEvent(event);
}

// The line is not range-checked here; both callers check it first.
bool RefuseUnfinishedLevel(const lx::levels::LevelList &levels, int line, QWidget *parent)
{
    if (!levels.IsUnfinished(line))
        return false;
    lx::ui::warning(lx::levels::UnfinishedExerciseMessage(levels.Name(line)), parent);
    return true;
}

// The two labels are created here and returned through allOn and allOff, so the caller can connect
// their anchorClicked. The returned layout has no parent until the caller adds it.
QHBoxLayout *AllOnOffLinks(QWidget *parent, const QString &markerMeaning, lx::ui::THTMLabel *&allOn,
                           lx::ui::THTMLabel *&allOff)
{
    const auto link = [parent](const QString &name, const QString &html) {
        auto *label = new lx::ui::THTMLabel(parent);
        label->setObjectName(name);
        label->setHtml(html);
        label->setFixedWidth(80);
        return label;
    };
    allOn = link(u"lbAllOn"_s, u"<a href=\"aan\">Alles aan</a>"_s);
    allOff = link(u"lbAllOff"_s, u"<a href=\"uit\">Alles uit</a>"_s);
    auto *links = new QHBoxLayout;
    links->addWidget(allOn);
    links->addWidget(allOff);
    links->addStretch();
    // The legend arrow uses the same green as drawMarker.
    links->addWidget(new QLabel(u"<span style=\"color: #00A000;\">&#9654;</span> = "_s + markerMeaning, parent));
    return links;
}

} // namespace lx::admin
