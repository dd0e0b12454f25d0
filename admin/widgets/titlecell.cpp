/*
 * Creates a centred label, owned by parent, styled inline as bold 16-pixel white text on blue with
 * 6 pixels of padding.
 */
#include "admin/widgets/titlecell.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace lx::admin {

QLabel *TitleCell(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setObjectName(u"cellTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(u"background: #4080C0; color: white; font-weight: bold; font-size: 16px; padding: 6px;"_s);
    return title;
}

} // namespace lx::admin
