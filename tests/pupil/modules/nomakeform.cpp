// A library that loads but offers no exercise entry.
extern "C" __attribute__((visibility("default"))) int SomethingElse()
{
    return 1;
}
