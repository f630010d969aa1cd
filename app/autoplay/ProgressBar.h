#pragma once
// The autoplay progress: on a terminal one line redrawn in place
// ("[#####.....] 12/120 levels, 0 faults, 1:23"), otherwise a plain line at the
// start, at every tenth of the way and whenever a fault is added.
#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

namespace app {

class ProgressBar {
public:
    ProgressBar(std::ostream& out, bool terminal, std::string unit = "levels");

    void Update(size_t done, size_t total, size_t faults);
    // Ends the line on a terminal.
    void Finish();

    // The text of one update; `width` is the bar's width in characters.
    static std::string Render(size_t done, size_t total, size_t faults, double seconds, const std::string& unit,
                              int width = 30);

private:
    std::ostream& out_;
    bool terminal_;
    std::string unit_;
    std::chrono::steady_clock::time_point start_;
    size_t lastDone_ = static_cast<size_t>(-1);
    size_t lastFaults_ = 0;
    bool drawn_ = false;
};

} // namespace app
