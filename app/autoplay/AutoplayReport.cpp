/*
 * Reads children's JSON-lines reports and condenses their level lines into per-level statistics.
 * Parse turns a stream into an AutoplayChildReport, collecting unreadable lines as errors instead
 * of stopping. Add then sorts the runs into samples_, one entry per level, and Rows derives
 * counts, percentiles and means from those entries. PrintTable and SummaryLine only format
 * finished rows, so reports have to be added before Rows is called.
 */
#include "app/autoplay/AutoplayReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace app {

namespace {

// A missing key counts as 0, but a key of the wrong type makes value() throw, which Parse catches
// and records for that line.
AutoplayTotals AutoplayTotalsOf(const nlohmann::json& line) {
    AutoplayTotals t;
    t.cash = line.value("cash", int64_t{0});
    t.xp = line.value("xp", int64_t{0});
    t.unlocked = line.value("unlocked", int64_t{0});
    return t;
}

std::string AutoplayFixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

} // namespace

// Awards are added to the start totals, unlocks included. AutoplayStoreCheck::Check compares the
// result with what the store really holds.
AutoplayTotals AutoplayChildReport::Expected() const {
    AutoplayTotals t = start;
    for (const AutoplayLevelRun& run : levels) {
        t.cash += run.award.cash;
        t.xp += run.award.xp;
        t.unlocked += run.award.unlocked;
    }
    return t;
}

AutoplayChildReport AutoplayReport::Parse(std::istream& in) {
    AutoplayChildReport report;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        // Blank lines are counted before they are skipped, so the numbers in error messages match
        // the lines of the file.
        ++number;
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        // With exceptions turned off, malformed text gives a discarded value, which the next test
        // catches. That test also makes sure "event" exists and is a string before it is used.
        nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
        if (line.is_discarded() || !line.is_object() || !line.contains("event") || !line["event"].is_string()) {
            // The quoted text is cut at 120 characters to keep a garbled line from flooding the
            // message.
            report.errors.push_back("line " + std::to_string(number) + " is not a report line: " + text.substr(0, 120));
            continue;
        }
        // Guards against well-formed JSON with wrong types, such as a string under "time". Such a
        // line becomes an error and is left out of report.lines.
        try {
            const std::string event = line["event"].get<std::string>();
            if (event == "start") {
                report.hasStart = true;
                report.seed = line.value("seed", uint64_t{0});
                report.start = AutoplayTotalsOf(line);
            } else if (event == "level") {
                AutoplayLevelRun run;
                run.level = line.value("level", std::string());
                run.outcome = line.value("outcome", std::string());
                run.time = line.value("time", 0.0);
                run.frames = line.value("frames", int64_t{0});
                run.deaths = line.value("deaths", 0);
                run.kills = line.value("kills", 0);
                run.award = AutoplayTotalsOf(line);
                run.objects = line.value("objects", int64_t{0});
                // A run without a level or with another outcome is kept out of levels, so neither
                // Expected nor Add counts it. Its line still reaches report.lines.
                if (run.level.empty() || (run.outcome != "win" && run.outcome != "loss" && run.outcome != "timeout"))
                    report.errors.push_back("line " + std::to_string(number) + " has no level or no known outcome");
                else
                    report.levels.push_back(std::move(run));
            } else if (event == "end") {
                report.hasEnd = true;
                report.end = AutoplayTotalsOf(line);
                // An end line without this key counts as a passed check.
                report.storeOk = line.value("storeOk", true);
                report.leakedObjects = line.value("leakedObjects", int64_t{0});
                if (line.contains("faults") && line["faults"].is_array())
                    for (const nlohmann::json& fault : line["faults"])
                        report.faults.push_back(fault.is_string() ? fault.get<std::string>() : fault.dump());
            }
        } catch (const nlohmann::json::exception& e) {
            report.errors.push_back("line " + std::to_string(number) + ": " + e.what());
            continue;
        }
        // Events other than start, level and end get here too and are kept for the merged report.
        // The move is the last use of line in this pass.
        report.lines.push_back(std::move(line));
    }
    return report;
}

AutoplayChildReport AutoplayReport::Read(const std::string& path) {
    std::ifstream in(path);
    if (!in) return {};
    return Parse(in);
}

// Finds the level's entry or appends a new one. The reference is good only until the next call,
// because an append may move the vector's elements.
AutoplayReport::Samples& AutoplayReport::SamplesOf(const std::string& level) {
    for (Samples& s : samples_)
        if (s.level == level) return s;
    samples_.push_back(Samples{});
    samples_.back().level = level;
    return samples_.back();
}

void AutoplayReport::Add(const AutoplayChildReport& child) {
    for (const AutoplayLevelRun& run : child.levels) {
        Samples& s = SamplesOf(run.level);
        ++s.runs;
        if (run.outcome == "win") ++s.wins;
        if (run.outcome == "loss") ++s.losses;
        if (run.outcome == "timeout") ++s.timeouts;
        // Timed-out runs give no time, so the percentiles cover finished runs only. They still
        // count in runs, and so in the win rate and the means.
        if (run.outcome != "timeout") s.times.push_back(run.time);
        s.deaths += run.deaths;
        s.kills += run.kills;
        s.cash += run.award.cash;
    }
}

std::optional<double> AutoplayReport::Percentile(std::vector<double> values, double p) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const double rank = std::clamp(p, 0.0, 1.0) * static_cast<double>(values.size() - 1);
    const size_t below = static_cast<size_t>(std::floor(rank));
    // At p = 1 the rank is the last index, and the cap keeps above inside the vector.
    const size_t above = std::min(below + 1, values.size() - 1);
    const double fraction = rank - static_cast<double>(below);
    return values[below] + (values[above] - values[below]) * fraction;
}

// Collects pointers into samples_, which stay valid because nothing is added here. Levels named in
// order come first; a repeated name gives one row, and a name without samples gives none.
std::vector<AutoplayLevelRow> AutoplayReport::Rows(const std::vector<std::string>& order) const {
    std::vector<const Samples*> sorted;
    for (const std::string& level : order)
        for (const Samples& s : samples_)
            if (s.level == level && std::find(sorted.begin(), sorted.end(), &s) == sorted.end()) sorted.push_back(&s);
    for (const Samples& s : samples_)
        if (std::find(sorted.begin(), sorted.end(), &s) == sorted.end()) sorted.push_back(&s);
    std::vector<AutoplayLevelRow> rows;
    for (const Samples* s : sorted) {
        AutoplayLevelRow row;
        row.level = s->level;
        row.runs = s->runs;
        row.wins = s->wins;
        row.losses = s->losses;
        row.timeouts = s->timeouts;
        row.medianTime = Percentile(s->times, 0.5);
        row.p90Time = Percentile(s->times, 0.9);
        // Being a double, n keeps the means below from being cut to whole numbers, and the lower
        // bound of 1 rules out a division by zero.
        const double n = std::max(s->runs, 1);
        row.deaths = static_cast<double>(s->deaths) / n;
        row.kills = static_cast<double>(s->kills) / n;
        row.cash = static_cast<double>(s->cash) / n;
        rows.push_back(std::move(row));
    }
    return rows;
}

void AutoplayReport::PrintTable(const std::vector<AutoplayLevelRow>& rows, std::ostream& out) {
    const std::vector<std::string> header = {"level", "runs", "wins", "losses", "timeouts", "median s", "p90 s",
                                             "deaths", "kills", "cash"};
    std::vector<std::vector<std::string>> cells;
    cells.push_back(header);
    for (const AutoplayLevelRow& r : rows) {
        cells.push_back({r.level, std::to_string(r.runs), std::to_string(r.wins), std::to_string(r.losses),
                         std::to_string(r.timeouts), r.medianTime ? AutoplayFixed(*r.medianTime, 1) : "-",
                         r.p90Time ? AutoplayFixed(*r.p90Time, 1) : "-", AutoplayFixed(r.deaths, 1),
                         AutoplayFixed(r.kills, 1), AutoplayFixed(r.cash, 0)});
    }
    // Each column is as wide as its longest cell, header included, so the padding length in print
    // cannot go below zero.
    std::vector<size_t> widths(header.size(), 0);
    for (const auto& line : cells)
        for (size_t c = 0; c < line.size(); ++c) widths[c] = std::max(widths[c], line[c].size());
    // Markdown table: readable on a terminal and pasted as it is into the README.
    auto print = [&](const std::vector<std::string>& line) {
        out << '|';
        for (size_t c = 0; c < line.size(); ++c) {
            const std::string pad(widths[c] - line[c].size(), ' ');
            out << ' ' << (c == 0 ? line[c] + pad : pad + line[c]) << " |";
        }
        out << '\n';
    };
    print(cells[0]);
    // The rule under the header fills width + 2 characters per column, matching a cell with its
    // two spaces. The closing colon right-aligns the number columns in Markdown.
    out << '|';
    for (size_t c = 0; c < widths.size(); ++c)
        out << (c == 0 ? std::string(widths[c] + 2, '-') : std::string(widths[c] + 1, '-') + ":") << '|';
    out << '\n';
    for (size_t i = 1; i < cells.size(); ++i) print(cells[i]);
}

nlohmann::json AutoplayReport::SummaryLine(const AutoplayLevelRow& row) {
    nlohmann::json line = {{"event", "summary"}, {"level", row.level},     {"runs", row.runs},
                           {"wins", row.wins},   {"losses", row.losses},   {"timeouts", row.timeouts},
                           {"deaths", row.deaths}, {"kills", row.kills}, {"cash", row.cash}};
    // A level whose runs all timed out has no times. It gets null here, so the key is present in
    // each summary line.
    line["medianTime"] = row.medianTime ? nlohmann::json(*row.medianTime) : nlohmann::json(nullptr);
    line["p90Time"] = row.p90Time ? nlohmann::json(*row.p90Time) : nlohmann::json(nullptr);
    return line;
}

} // namespace app
