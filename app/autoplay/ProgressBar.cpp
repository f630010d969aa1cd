/*
 * Draws progress as a text bar with counts and elapsed time. Update decides whether a line is due
 * and how to write it, and Render builds the text from its arguments alone. The last printed
 * counts are remembered between calls to hold back repeated log lines.
 */
#include "app/autoplay/ProgressBar.h"

#include <algorithm>
#include <cstdio>

namespace app {

ProgressBar::ProgressBar(std::ostream& out, bool terminal, std::string unit)
    : out_(out), terminal_(terminal), unit_(std::move(unit)), start_(std::chrono::steady_clock::now()) {}

std::string ProgressBar::Render(size_t done, size_t total, size_t faults, double seconds, const std::string& unit,
                                int width) {
    // done is capped at total, which keeps filled within width. 12 of 120 at width 30 fills 3
    // places, and a total of 0 shows a full bar.
    const size_t shown = std::min(done, total);
    const int filled = total > 0 ? static_cast<int>(shown * static_cast<size_t>(width) / total) : width;
    std::string bar = "[" + std::string(static_cast<size_t>(filled), '#') +
                      std::string(static_cast<size_t>(width - filled), '.') + "] ";
    const long whole = static_cast<long>(std::max(seconds, 0.0));
    char text[160];
    std::snprintf(text, sizeof text, "%zu/%zu %s, %zu fault%s, %ld:%02ld", shown, total, unit.c_str(), faults,
                  faults == 1 ? "" : "s", whole / 60, whole % 60);
    return bar + text;
}

void ProgressBar::Update(size_t done, size_t total, size_t faults) {
    if (!terminal_) {
        // A log gets a line at the start, at every tenth of the way, at the end and
        // whenever a fault is added.
        const auto tenth = [total](size_t n) { return total > 0 ? std::min(n, total) * 10 / total : 10; };
        // The largest size_t marks that nothing was printed yet. Later, with a total of 120, going
        // from 11 to 12 moves the tenth from 0 to 1 and prints a line.
        const bool first = lastDone_ == static_cast<size_t>(-1);
        if (!first && faults == lastFaults_ && tenth(done) == tenth(lastDone_)) return;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    if (terminal_) {
        // The carriage return goes back to the start of the line, and the escape sequence erases
        // what a longer earlier text left behind.
        out_ << '\r' << Render(done, total, faults, seconds, unit_) << "\033[K" << std::flush;
        drawn_ = true;
    } else {
        out_ << "autoplay: " << Render(done, total, faults, seconds, unit_) << '\n' << std::flush;
    }
    lastDone_ = done;
    lastFaults_ = faults;
}

void ProgressBar::Finish() {
    if (terminal_ && drawn_) out_ << '\n' << std::flush;
    // Cleared so that a second Finish does not add another line break.
    drawn_ = false;
}

} // namespace app
