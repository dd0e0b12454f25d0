#pragma once

#include <QStyledItemDelegate>

// Draws the lines of a stick's "results.txt": a heading in bold underline at the left edge, the
// word asked in bold, a wrong answer behind a small red cross, every other line plain, indented.
class TResultsLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
