#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace lx::admin {

// The blue title bar across the top of a teacher form ("cellTitle").
QLabel *TitleCell(const QString &text, QWidget *parent);

} // namespace lx::admin
