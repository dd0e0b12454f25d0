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

// Why a library (a plug-in, the mail library) could not be loaded, in Dutch and without the
// loader's own English text: "het bestand … ontbreekt", "… kan niet worden gelezen" or
// "… is beschadigd of mist een bestand dat het nodig heeft". For a sentence after "want".
QString libraryLoadFault(const QString &path);

// This computer's network name (at most 255 characters).
QString computerName();

} // namespace lx::desktop
