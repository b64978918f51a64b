#pragma once
// Reading a build step's progress from its output lines. Portable (no Windows header): the
// clock is passed in as milliseconds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A step's progress keys, copied from its manifest entry when the step starts.
struct ProgressRules {
    struct Marker {
        std::wstring text;  // found anywhere in a line (exact, case-sensitive)
        double fraction = 0;
    };
    std::vector<Marker> markers;  // in manifest order
    std::wstring count_pattern;   // whole trimmed line, with * and ?; empty for none
    std::int32_t count_total = 0;
};

// The progress of one running build step.
struct StepProgress {
    ProgressRules rules;
    std::size_t next_marker = 0;  // markers before it are never looked at again
    double base = 0;              // fraction reached by the markers seen so far
    double current = 0;           // fraction last reported; never decreases
    std::int32_t counted_lines = 0;
    bool counted = false;         // a counted line was seen since the last marker
    std::uint32_t last_tick = 0;  // clock of the last idle update
};

// The fraction the step can reach before its next marker: 1.0 after the last one.
double ProgressCeiling(const StepProgress& p);
// Moves the step's fraction for one decoded output line and returns it (p.current).
double ParseProgressLine(StepProgress& p, const std::wstring& line);
// The idle rule, for a silent stretch at time `now`: at most once per 1000 ms, and only while
// nothing is counted, the fraction creeps 0.5% of the way toward the ceiling. True when it
// moved (p.current is then the new fraction).
bool IdleProgress(StepProgress& p, std::uint32_t now);

// The whole text against the whole pattern: "*" any run of characters, "?" any one
// character, anything else itself (case-sensitive).
bool WildcardMatch(const std::wstring& text, const std::wstring& pattern);

// Cuts `buffer` into lines at every CR or LF, dropping empty lines, and hands each line to
// `line`; the unterminated rest stays in the buffer unless `rest` is true, when it is handed on
// too and the buffer emptied.
template <typename LineFn>
void CutLines(std::string& buffer, bool rest, LineFn&& line) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        const char c = buffer[i];
        if (c != '\n' && c != '\r')
            continue;
        if (i > start)
            line(std::string_view(buffer).substr(start, i - start));
        start = i + 1;
    }
    buffer.erase(0, start);
    if (rest && !buffer.empty()) {
        line(std::string_view(buffer));
        buffer.clear();
    }
}
