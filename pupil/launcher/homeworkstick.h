#pragma once

#include <QString>

class QWidget;

namespace lx::db {
class TTable;
}

namespace lx::pupil {

// "Maak je usb-stick klaar.": the chosen pupil (current rows of the pupils and settings cursors)
// picks the drive and gets the homework of his current exercise on his stick, or of the next
// level when that exercise is unfinished. Refused while a stick is being written, and when no
// level can run. The activity log tells when a stick was made.
void MakeHomeworkStick(QWidget *owner, lx::db::TTable &pupils, lx::db::TTable &settings);

// The activity-log line of a stick made on this drive: "huiswerk usb-stick gemaakt op " and the
// drive's short name, its letter ("e:") or the station's own name (a volume's label, else the
// folder's own name). It fits the log's action field whole: a longer name ends in "…".
QString StickMadeAction(const QString &drive);

} // namespace lx::pupil
