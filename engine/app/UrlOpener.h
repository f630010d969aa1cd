#pragma once
// Opens web addresses (store page, credits links...) in the system browser.
// Only plain http(s) addresses pass validation, and the browser is started
// through xdg-open with an argument vector, never a shell, so an address can
// neither run commands nor be taken for an option.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Trace;

class UrlOpener {
public:
    // Record: validate, trace and remember only (tests, headless runs).
    // Launch: additionally start the browser.
    enum class Mode { Record, Launch };

    explicit UrlOpener(Mode mode, Trace* trace = nullptr);

    // Absolute http:// or https:// address (scheme in any case) with a host of
    // letters, digits, '-' and '.' or a bracketed IPv6 literal, an optional
    // port 1-65535, then an optional path, query and fragment of printable
    // ASCII without spaces, quotes, backslashes, '<' or '>' ('%' must start a
    // %XX escape). No user info, at most 2048 characters.
    static bool IsValidWebAddress(std::string_view url);

    // Validates the address, writes trace event "open_url" {"url", "accepted"}
    // and, in Launch mode, starts `xdg-open URL` without waiting for it.
    // Returns false (nothing launched) for an invalid address or when the
    // process cannot be started.
    bool Open(std::string_view url);

    // Accepted addresses in the order they were opened.
    const std::vector<std::string>& Opened() const { return opened_; }

private:
    bool Launch(const std::string& url);

    Mode mode_;
    Trace* trace_;
    std::vector<std::string> opened_;
};

} // namespace engine
