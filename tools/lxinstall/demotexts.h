#pragma once

namespace lx::install {

struct InstallContext;

// A short story in the product folder ("teksten/verhaal.txt"), for composing a word list by
// spelling pattern and for the text statistics. An existing file is left as it is.
void WriteDemoTexts(const InstallContext &context);

} // namespace lx::install
