#pragma once

class QWidget;

namespace lx::db {
class TTable;
}

namespace lx::pupil {

// "Maak je usb-stick klaar.": the chosen pupil (current rows of the pupils and settings cursors)
// picks the drive and gets the homework of his current exercise on his stick. Refused while a
// stick is being written. The activity log tells when a stick was made.
void MakeHomeworkStick(QWidget *owner, lx::db::TTable &pupils, lx::db::TTable &settings);

} // namespace lx::pupil
