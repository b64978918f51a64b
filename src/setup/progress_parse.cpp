#include "setup/progress_parse.h"

#include "base/text.h"

#include <algorithm>
#include <cwchar>

namespace {

// A bracketed counter at the very start of the line, "[first/second]" (blanks allowed before
// each number); its fraction, or -1 when the line has none or the second number is 0.
double BracketCounter(const std::wstring& line) {
    if (line.empty() || line[0] != L'[')
        return -1;  // the scan below needs it first; most lines are not counters
    unsigned first = 0;
    unsigned second = 0;
    wchar_t close = 0;
    if (std::swscanf(line.c_str(), L"[%u/%u%lc", &first, &second, &close) != 3 || close != L']' ||
        second == 0)
        return -1;
    return std::min(static_cast<double>(first) / second, 1.0);
}

}  // namespace

double ProgressCeiling(const StepProgress& p) {
    if (p.next_marker >= p.rules.markers.size())
        return 1.0;
    return std::max(p.rules.markers[p.next_marker].fraction, p.base);
}

double ParseProgressLine(StepProgress& p, const std::wstring& line) {
    for (std::size_t i = p.next_marker; i < p.rules.markers.size(); ++i) {
        const ProgressRules::Marker& marker = p.rules.markers[i];
        if (marker.text.size() > line.size())
            continue;
        if (!marker.text.empty() && line.find(marker.text) == std::wstring::npos)
            continue;
        p.base = std::max(p.base, marker.fraction);
        p.next_marker = i + 1;
        p.counted_lines = 0;
        p.counted = false;
        break;
    }
    const double ceiling = ProgressCeiling(p);

    double done = -1;
    if (!p.rules.count_pattern.empty() && WildcardMatch(Trim(line), p.rules.count_pattern)) {
        p.counted_lines += 1;
        // A count total below 1 cannot come from the manifest; read it as 1 rather than divide by 0.
        done = std::min(static_cast<double>(p.counted_lines) / std::max(p.rules.count_total, 1), 1.0);
    } else {
        done = BracketCounter(line);
    }
    const double candidate = done >= 0 ? (ceiling - p.base) * done + p.base : 0;
    if (done >= 0)
        p.counted = true;
    p.current = std::max({p.current, p.base, candidate});
    return p.current;
}

bool IdleProgress(StepProgress& p, std::uint32_t now) {
    if (now - p.last_tick < 1000)
        return false;
    p.last_tick = now;
    // A later marker can be worth less than a fraction already reached by counted lines; the
    // creep then waits rather than move the bar back.
    const double ceiling = ProgressCeiling(p);
    if (p.rules.markers.empty() || p.counted || ceiling <= p.current)
        return false;
    p.current += (ceiling - p.current) * 0.005;
    return true;
}

bool WildcardMatch(const std::wstring& text, const std::wstring& pattern) {
    std::size_t t = 0;
    std::size_t p = 0;
    std::size_t star = std::wstring::npos;  // the last "*" seen in the pattern
    std::size_t star_text = 0;              // where the text stood when it was seen
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || (pattern[p] != L'*' && pattern[p] == text[t]))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            star_text = t;
        } else if (star != std::wstring::npos) {
            p = star + 1;
            t = ++star_text;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}
