// The preference store opening a save file of arbitrary bytes. Reading it (what
// `fps prefs list` and `get` do) changes nothing on disk. Opening it for the game
// either uses it as it is, or moves it aside untouched with a message and starts a
// fresh store that saves; a file it can neither use nor move is left as it was, with
// the problem named. Whichever way, the store answers reads and keeps a set value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/prefs/PrefStore.h"
#include "fuzz/FuzzScratch.h"

namespace fs = std::filesystem;
using engine::PrefProblem;
using engine::PrefState;
using engine::PrefStore;

namespace {

[[noreturn]] void Fault(const char* what) {
    std::fprintf(stderr, "prefs fault: %s\n", what);
    std::abort();
}

void Exercise(PrefStore& store) {
    for (const engine::PrefEntry& e : store.List()) {
        store.Find(e.key);
        store.GetString(e.key);
        store.GetInt(e.key);
        store.GetFloat(e.key);
    }
    store.HasKey("TotalCoins");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzScratch scratch("prefs");
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(scratch.dir(), ec)) fs::remove_all(e.path(), ec);
    const std::string path = scratch.Write("prefs.sqlite", data, size);
    const std::string original(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> messages;
    auto sink = [&messages](const std::string& m) { messages.push_back(m); };

    {
        PrefStore reader;
        reader.SetMessageSink(sink);
        reader.SetBusyTimeout(0);
        if (reader.OpenReadOnly(path)) {
            Exercise(reader);
        } else if (reader.problem() == PrefProblem::None || messages.empty()) {
            Fault("a read-only open failed without naming the problem");
        }
    }
    if (FuzzScratch::ReadFile(path) != original || fs::exists(path + ".broken-1", ec)) Fault("reading changed the file");

    messages.clear();
    PrefStore store;
    store.SetMessageSink(sink);
    store.SetBusyTimeout(0);
    const bool saving = store.Open(path);
    const bool movedAside = fs::exists(path + ".broken-1", ec);
    if (movedAside) {
        if (FuzzScratch::ReadFile(path + ".broken-1") != original) Fault("the file moved aside is not the original");
        if (messages.empty()) Fault("moved aside without a message");
        if (!saving) Fault("moved aside but the fresh store does not save");
    }
    if (!saving) {
        if (store.problem() == PrefProblem::None) Fault("not saving without a problem");
        if (FuzzScratch::ReadFile(path) != original) Fault("a store that cannot be used was changed");
    }
    Exercise(store);
    if (store.SetInt("FuzzKey", 7) != saving) Fault("a set disagrees with the store's state");
    if (store.GetInt("FuzzKey") != 7) Fault("a set value reads back wrong");
    store.Close();
    if (saving) {
        PrefStore again;
        again.SetMessageSink(sink);
        if (!again.OpenReadOnly(path) || again.GetInt("FuzzKey") != 7) Fault("a saved value did not reach the file");
    }
    return 0;
}
