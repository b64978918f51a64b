// Output lines of a build step against its progress rules. The input is cut at NUL bytes: the
// first pieces are the markers and the count pattern, the rest output bytes that go through
// the line cutter and are widened byte by byte (the parser only ever sees decoded text).
// Checked: the fraction stays within 0..1 and never goes back; the marker index only grows.
#include "setup/progress_parse.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::wstring Widen(std::string_view bytes) {
    std::wstring text;
    for (unsigned char c : bytes)
        text += static_cast<wchar_t>(c);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    auto next_piece = [&input, &at]() {
        const std::size_t end = input.find('\0', at);
        std::string piece = input.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? input.size() : end + 1;
        return piece;
    };
    StepProgress p;
    const std::string header = next_piece();
    const int markers = header.empty() ? 0 : header[0] % 4;
    for (int i = 0; i < markers; ++i) {
        const std::string marker = next_piece();
        const double fraction = marker.empty() ? 0 : static_cast<unsigned char>(marker[0]) / 255.0;
        p.rules.markers.push_back({Widen(marker.empty() ? marker : marker.substr(1)), fraction});
    }
    if (header.size() > 1 && header[1] % 2) {
        p.rules.count_pattern = Widen(next_piece());
        p.rules.count_total = header.size() > 2 ? static_cast<unsigned char>(header[2]) : 1;
    }
    std::string output = input.substr(at);
    std::uint32_t now = 0;
    double last = 0;
    std::size_t last_marker = 0;
    auto check = [&]() {
        if (p.current < last || p.current < 0 || p.current > 1 || p.next_marker < last_marker)
            std::abort();
        last = p.current;
        last_marker = p.next_marker;
    };
    CutLines(output, true, [&](std::string_view line) {
        ParseProgressLine(p, Widen(line));
        check();
        now += static_cast<std::uint32_t>(line.size()) * 97;
        IdleProgress(p, now);
        check();
        WildcardMatch(Widen(line), p.rules.count_pattern);
    });
    return 0;
}
