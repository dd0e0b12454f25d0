#pragma once

#include <QString>

#include <cstdint>

namespace lx::pupil {

// The module of an exercise page in the launcher's folder; pages 7, 9, 12 and 14 share one.
QString ModulePath(const QString &mainDir, int exercisePageNo);

struct ModuleTurn
{
    // NotStarted: the module gave up before its exercise began and has said why itself.
    enum class Outcome { Ran, LoadFailed, NoEntry, Raised, NotStarted };
    Outcome outcome = Outcome::Ran;
    QString message;  // Dutch text for the pupil's teacher when the module did not run
};

// Loads the module (once per process: it is never unloaded) and calls its MakeForm with the pupil.
ModuleTurn RunExerciseModule(const QString &modulePath, std::int32_t pupilNo);

} // namespace lx::pupil
