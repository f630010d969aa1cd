#pragma once
// A private X server for tests that open real windows. Xvfb picks a free display
// number itself (-displayfd) and reports it once it accepts connections.
#include <string>

#include <sys/types.h>

namespace test {

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer() { Stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    static bool Installed();
    // Starts a server with one screen of that size; false with `error` set.
    bool Start(const std::string& screen, std::string& error);
    void Stop();
    const std::string& display() const { return display_; }  // ":N"

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace test
