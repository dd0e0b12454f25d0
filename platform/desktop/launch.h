#pragma once

#include <QString>
#include <QStringList>

namespace lx::desktop {

// The program file a name stands for: names written with ".exe" are found without it off
// Windows. Returns the name unchanged when nothing better exists.
QString resolveProgram(const QString &path);

// Starts a program with an argument list, without a shell and without waiting. A program that is
// missing or cannot be started gets a Dutch error box and false.
bool startProgram(const QString &program, const QStringList &arguments = {},
                  const QString &workingFolder = {});

// Opens a document or a web page with the program the desktop has for it. A missing document or
// one that nothing opens gets a Dutch error box and false.
bool openDocument(const QString &pathOrUrl);

// This computer's network name (at most 255 characters).
QString computerName();

} // namespace lx::desktop
