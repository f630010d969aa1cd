/*
 * Checks a web address by hand-written parsing, optionally starts xdg-open with it, then traces
 * the outcome and remembers accepted addresses. Validation cuts the address into scheme, authority
 * and tail, and gives each piece to a small checker that must accept all of it. Launching happens
 * only after validation, and its result decides what is traced, stored and returned. The child
 * process is reaped on a detached thread, so opening does not wait for the browser.
 */
#include "engine/app/UrlOpener.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"

extern char** environ;

namespace engine {

namespace {

constexpr size_t kMaxLength = 2048;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The prefix must be lower case already, because only characters of s are folded.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Dot-separated labels of letters, digits and inner hyphens; one trailing dot
// (a fully qualified name) is allowed.
bool IsHostName(std::string_view host) {
    // The dot is removed before the length test, so it does not count towards the 253 characters.
    if (!host.empty() && host.back() == '.') host.remove_suffix(1);
    if (host.empty() || host.size() > 253) return false;
    size_t start = 0;
    while (start <= host.size()) {
        size_t dot = host.find('.', start);
        if (dot == std::string_view::npos) dot = host.size();
        std::string_view label = host.substr(start, dot - start);
        if (label.empty() || label.size() > 63) return false;
        if (label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!IsAlpha(c) && !IsDigit(c) && c != '-') return false;
        start = dot + 1;
    }
    return true;
}

// Reads up to three digits per part, which also keeps value small. In "1234.1.1.1" the scan stops
// at the 4, which is not a dot, so the text is refused. A dot after the fourth part fails as well.
// It is used for the dotted ending of an IPv6 literal.
bool IsIPv4(std::string_view s) {
    int parts = 0;
    size_t i = 0;
    while (true) {
        size_t j = i;
        int value = 0;
        while (j < s.size() && IsDigit(s[j]) && j - i < 3) value = value * 10 + (s[j++] - '0');
        if (j == i || value > 255) return false;
        ++parts;
        if (j == s.size()) break;
        if (s[j] != '.' || parts == 4) return false;
        i = j + 1;
    }
    return parts == 4;
}

// Eight groups of 1-4 hex digits, at most one "::" standing for one or more
// zero groups, optionally ending in a dotted IPv4 address (two groups).
bool IsIPv6(std::string_view s) {
    if (s.size() < 2) return false;
    int groups = 0;
    bool compressed = false;
    size_t i = 0;
    // A leading colon is valid only as part of "::"; both characters are consumed here because the
    // loop expects each round to start at a group.
    if (s[0] == ':') {
        if (s[1] != ':') return false;
        compressed = true;
        i = 2;
    }
    while (i < s.size()) {
        size_t j = i;
        while (j < s.size() && IsHex(s[j])) ++j;
        if (j < s.size() && s[j] == '.') {
            if (!IsIPv4(s.substr(i))) return false;
            groups += 2;
            break;
        }
        if (j == i || j - i > 4) return false;
        ++groups;
        if (j == s.size()) break;
        if (s[j] != ':') return false;
        i = j + 1;
        if (i == s.size()) return false;  // single trailing colon
        // A second colon right after a group marks the compression. For "1::" this moves i to the
        // end, and the loop finishes with one group.
        if (s[i] == ':') {
            if (compressed) return false;
            compressed = true;
            ++i;
        }
    }
    // "::" must stand for at least one group, so at most seven may be written out; without it all
    // eight are required.
    return compressed ? groups <= 7 : groups == 8;
}

bool IsPort(std::string_view s) {
    // Five digits cap the value at 99999, so the sum below cannot overflow an int.
    if (s.empty() || s.size() > 5) return false;
    int value = 0;
    for (char c : s) {
        if (!IsDigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

// Path, query and fragment: printable ASCII minus characters that are unsafe
// to hand on (space, quotes, backslash, angle brackets); '%' must escape a byte.
bool IsTail(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        // Converted to unsigned because a signed char would make bytes from 0x80 up negative and
        // defeat the range test.
        const auto c = static_cast<unsigned char>(s[i]);
        if (c <= 0x20 || c >= 0x7F) return false;
        if (c == '"' || c == '\'' || c == '`' || c == '\\' || c == '<' || c == '>') return false;
        if (c == '%') {
            // Both hex digits must lie inside the text: "%4" at the end fails, while "%41" passes
            // and the loop skips its digits.
            if (i + 2 >= s.size() || !IsHex(s[i + 1]) || !IsHex(s[i + 2])) return false;
            i += 2;
        }
    }
    return true;
}

// The trace refuses invalid UTF-8; a rejected address may contain anything.
nlohmann::ordered_json TraceSafe(const nlohmann::ordered_json& j) {
    return nlohmann::ordered_json::parse(j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

} // namespace

UrlOpener::UrlOpener(Mode mode, Trace* trace) : mode_(mode), trace_(trace) {}

bool UrlOpener::IsValidWebAddress(std::string_view url) {
    if (url.empty() || url.size() > kMaxLength) return false;
    size_t pos = 0;
    if (StartsWithNoCase(url, "http://"))
        pos = 7;
    else if (StartsWithNoCase(url, "https://"))
        pos = 8;
    else
        return false;

    // The authority ends at the first '/', '?' or '#'. Cutting it out before looking for '@'
    // leaves that character usable in a path or query.
    size_t end = url.find_first_of("/?#", pos);
    if (end == std::string_view::npos) end = url.size();
    std::string_view authority = url.substr(pos, end - pos);
    if (authority.empty() || authority.find('@') != std::string_view::npos) return false;

    std::string_view rest;
    // An IPv6 literal contains colons itself, so the closing bracket, not the first colon, has to
    // mark where the port may begin.
    if (authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos || !IsIPv6(authority.substr(1, close - 1))) return false;
        rest = authority.substr(close + 1);
    } else {
        size_t colon = authority.find(':');
        // Without a colon, substr(0, npos) takes the whole authority and rest stays empty.
        if (!IsHostName(authority.substr(0, colon))) return false;
        if (colon != std::string_view::npos) rest = authority.substr(colon);
    }
    // What follows the host is either nothing or a colon with a port, so "[::1]x" and "host:" are
    // both refused.
    if (!rest.empty() && (rest.front() != ':' || !IsPort(rest.substr(1)))) return false;

    return IsTail(url.substr(end));
}

bool UrlOpener::Open(std::string_view url) {
    std::string address(url);
    bool accepted = IsValidWebAddress(address);
    // A failed launch turns accepted false, so the trace, the stored list and the return value
    // agree.
    if (accepted && mode_ == Mode::Launch) accepted = Launch(address);
    if (trace_) {
        // Tracing comes after the launch, so an exception here is only reported and does not
        // change the result.
        try {
            trace_->Event("open_url", TraceSafe({{"url", address}, {"accepted", accepted}}));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "UrlOpener: cannot trace address: %s\n", e.what());
        }
    }
    if (accepted) opened_.push_back(std::move(address));
    return accepted;
}

bool UrlOpener::Launch(const std::string& url) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }

    // Quiet, detached from our terminal's signals, with a clean signal state.
    int rc = 0;
    // Descriptors 0, 1 and 2 are stdin, stdout and stderr. The results are OR-ed together, so rc
    // only tells whether any step failed and is not a usable error number until the spawn sets it.
    rc |= posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    rc |= posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    rc |= posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Ignored signals stay ignored across exec, so these are put back to their default action for
    // the child.
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD}) sigaddset(&defaults, sig);
    rc |= posix_spawnattr_setsigmask(&attr, &noSignals);
    rc |= posix_spawnattr_setsigdefault(&attr, &defaults);
    // Group 0 puts the child in a new process group of its own, so a Ctrl-C at our terminal is not
    // delivered to it.
    rc |= posix_spawnattr_setpgroup(&attr, 0);
    // The mask, defaults and group set above take effect only when their flags are given here.
    rc |= posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    pid_t pid = -1;
    if (rc == 0) {
        std::string program = "xdg-open";
        // argv needs writable char pointers, hence the local copies, which must live until the
        // spawn call returns.
        std::string argument = url;
        char* argv[] = {program.data(), argument.data(), nullptr};
        // posix_spawnp returns its error number instead of setting errno, so rc goes to strerror
        // directly.
        rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv, environ);
        if (rc != 0) std::fprintf(stderr, "UrlOpener: cannot start xdg-open: %s\n", std::strerror(rc));
    } else {
        std::fprintf(stderr, "UrlOpener: cannot prepare xdg-open launch\n");
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return false;

    // xdg-open may live as long as the browser it starts; wait for it on a
    // detached thread so it never lingers as a zombie and we never block.
    try {
        // pid is captured by value because the thread outlives this call. The wait is repeated
        // only when a signal interrupts it.
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        int status = 0;
        waitpid(pid, &status, WNOHANG);
    }
    return true;
}

} // namespace engine
