#pragma once

#include <QString>
#include <QStringList>

namespace lx::db {
class TSession;
}

namespace lx::install {

// The exercise screens the suite runs, one row each in EXERPAGE (product data, read only by the
// programs): the rows that are missing are added, those there stay as they are. The product
// database of the session must be set up. Reports each added screen.
void AddExerciseScreens(lx::db::TSession &session, const QString &where, QStringList &report);

} // namespace lx::install
