#include <cstdint>
#include <cstdlib>
#include <string>

// Records the pupil it was called with in a file named by LX_TEST_MODULE_LOG, so the test sees
// the call travel through the library boundary as a number only, and how many calls this copy
// of the library has had (it counts on only while the library stays loaded).
extern "C" __attribute__((visibility("default"))) void MakeForm(std::int32_t pupilNo)
{
    if (const char *log = std::getenv("LX_TEST_MODULE_LOG")) {
        if (FILE *file = std::fopen(log, "a")) {
            static int calls = 0;
            std::fprintf(file, "%d %d\n", static_cast<int>(pupilNo), ++calls);
            std::fclose(file);
        }
    }
}
