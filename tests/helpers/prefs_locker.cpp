// prefs_locker PATH SECONDS: holds an exclusive lock on the SQLite database at PATH,
// as another program in the middle of writing it would. Prints "locked" once it holds
// the lock, lets go after SECONDS or as soon as its standard input closes, whichever
// comes first, and then prints "released".
#include <sqlite3.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <string_view>

#include <poll.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: prefs_locker PATH SECONDS\n");
        return 2;
    }
    std::string_view secondsText = argv[2];
    double seconds = 0;
    auto [ptr, ec] = std::from_chars(secondsText.data(), secondsText.data() + secondsText.size(), seconds);
    if (ec != std::errc() || ptr != secondsText.data() + secondsText.size() || !(seconds >= 0)) {
        std::fprintf(stderr, "prefs_locker: bad SECONDS '%s'\n", argv[2]);
        return 2;
    }

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prefs_locker: cannot open %s: %s\n", argv[1], sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    sqlite3_busy_timeout(db, 10000);
    if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prefs_locker: cannot lock %s: %s\n", argv[1], sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);

    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, static_cast<int>(left.count())) <= 0) continue;
        char byte;
        if (read(STDIN_FILENO, &byte, 1) <= 0) break; // closed: let go now
    }

    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::printf("released\n");
    std::fflush(stdout);
    return 0;
}
