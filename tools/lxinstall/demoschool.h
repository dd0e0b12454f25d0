#pragma once

#include "tools/lxinstall/installer.h"

#include <QString>

// "--demo": adds a small Dutch demo school to a fresh installation: two groups with their
// pupils, an exercise folder with word lists for groups 4 to 6, letter lists, stored syllable
// splits, remarks, pictures and spoken words. Added once; a second run finds it and adds nothing.
namespace lx::install {

// Registers the "--demo" step with the installer.
void AddDemoStep();

// The step itself, for callers that install without the command line.
void InstallDemoSchool(const InstallContext &context);

// Speaks a word to a WAV file with espeak-ng's Dutch voice; false when that is not possible.
bool RecordWord(const QString &word, const QString &wavPath);

} // namespace lx::install
