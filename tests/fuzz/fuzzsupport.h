#pragma once

// One fuzz target per parser. A target is written once with LX_FUZZ_TARGET(name) { ... } and
// serves twice: built with LX_FUZZ=ON it is the LLVMFuzzerTestOneInput of its own libFuzzer
// binary (fuzz_<name>); in the normal build it registers itself with the replay test, which
// runs every kept input of tests/fuzz/cases/<name> through it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace lx::fuzz {

using Target = int (*)(const std::uint8_t *data, std::size_t size);

// Targets by name, for the replay test.
std::map<std::string, Target> &targets();
bool registerTarget(const char *name, Target target);

// A QApplication on the offscreen platform and message boxes that answer at once without
// keeping what they showed; safe to call again.
void ensureApplication();

// The input as a text: UTF-8 where it is, Windows-1252 otherwise (as the programs' files).
QString text(const std::uint8_t *data, std::size_t size);
QByteArray bytes(const std::uint8_t *data, std::size_t size);

// Splits the input into pieces at the byte 0x00, for targets that take several arguments;
// missing pieces are empty.
QStringList pieces(const std::uint8_t *data, std::size_t size, int count);

// Writes the input as the named file into a folder of the run's own (the same folder on every call,
// inside the temporary folder the test process removes when it ends) and gives that folder; empty
// when the file cannot be written.
QString writeInputFile(const QString &fileName, const std::uint8_t *data, std::size_t size);

// The product's letter lists, for the pattern and letter-unit targets.
QString letterListFolder();

// A property every input must keep. Fails the replay test, or stops the fuzzer with the text.
void check(bool holds, const char *what);

} // namespace lx::fuzz

#ifdef LX_FUZZ_STANDALONE
#define LX_FUZZ_TARGET(name) \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
#else
#define LX_FUZZ_TARGET(name)                                                                       \
    static int lxFuzz_##name(const std::uint8_t *data, std::size_t size);                          \
    [[maybe_unused]] static const bool lxFuzzRegistered_##name =                                   \
        lx::fuzz::registerTarget(#name, lxFuzz_##name);                                            \
    static int lxFuzz_##name(const std::uint8_t *data, std::size_t size)
#endif
