// prefs_writer PATH COUNT: writes "k<i>" = i and "last" = "<i>" for i in [0, COUNT)
// into the preference store at PATH, printing "<i>" on its own line after both
// sets of step i returned. A test kills it mid-stream and checks that every
// reported step survived.
#include <charconv>
#include <cstdio>
#include <string>

#include "engine/prefs/PrefStore.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: prefs_writer PATH COUNT\n");
        return 2;
    }
    std::string_view countText = argv[2];
    long count = 0;
    auto [ptr, ec] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
    if (ec != std::errc() || ptr != countText.data() + countText.size() || count < 0 || count > INT32_MAX) {
        std::fprintf(stderr, "prefs_writer: bad COUNT '%s'\n", argv[2]);
        return 2;
    }

    engine::PrefStore store;
    if (!store.Open(argv[1])) {
        std::fprintf(stderr, "prefs_writer: could not open %s\n", argv[1]);
        return 1;
    }
    for (int32_t i = 0; i < count; ++i) {
        // A set returns true only once its value is committed to the file.
        const bool saved = store.SetInt("k" + std::to_string(i), i) && store.SetString("last", std::to_string(i));
        if (!saved) {
            std::fprintf(stderr, "prefs_writer: step %d was not saved\n", i);
            return 3;
        }
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
    return 0;
}
