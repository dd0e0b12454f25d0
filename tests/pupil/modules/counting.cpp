#include <cstdint>
#include <cstdlib>
#include <string>

// Records the pupil it was called with in a file named by LX_TEST_MODULE_LOG, so the test sees
// the call travel through the library boundary as a number only.
extern "C" __attribute__((visibility("default"))) void MakeForm(std::int32_t pupilNo)
{
    if (const char *log = std::getenv("LX_TEST_MODULE_LOG")) {
        if (FILE *file = std::fopen(log, "a")) {
            std::fprintf(file, "%d\n", static_cast<int>(pupilNo));
            std::fclose(file);
        }
    }
}
