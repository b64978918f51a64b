/*
 * Wide-string helpers that keep no state between calls: cutting and searching text, reading
 * numbers, and breaking long lines. Number parsing has no error result: ParseInt64 clamps as it
 * reads and ParseInt32 narrows that result. FitForMessageBox takes the text line by line, shortens
 * a line first, then passes each blank-free run to AppendBrokenRun.
 */
#include "base/text.h"

#include <cwchar>
#include <cwctype>
#include <limits>

std::wstring Trim(const std::wstring& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::iswspace(text[begin]))
        ++begin;
    // Stopping at begin means an all-blank text gives an empty string instead of a negative
    // length.
    while (end > begin && std::iswspace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::wstring ToLower(const std::wstring& text) {
    std::wstring lower = text;
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    return lower;
}

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> pieces;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        if (at == std::wstring::npos) {
            // The rest is kept even when empty: "a,,b" gives "a", "" and "b", and an empty text
            // gives one empty piece.
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

bool StartsWith(std::wstring_view text, std::wstring_view prefix) {
    // substr stops at the end of the text, so a text shorter than the prefix compares unequal
    // instead of reading past its end.
    return text.substr(0, prefix.size()) == prefix;
}

void ReplaceAll(std::wstring& text, std::wstring_view what, std::wstring_view with) {
    // An empty string is found at every position, so the loop below would never end.
    if (what.empty())
        return;
    std::size_t at = 0;
    while ((at = text.find(what, at)) != std::wstring::npos) {
        text.replace(at, what.size(), with);
        at += with.size();
    }
}

std::int64_t ParseInt64(std::wstring_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    // The magnitude stops one past the largest positive value, which is exactly the
    // magnitude of the most negative one; the sign below picks the limit.
    constexpr std::uint64_t kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    std::uint64_t magnitude = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - L'0');
        // The test comes before the multiplication, so nothing wraps. At magnitude
        // 922337203685477580, digit 8 passes the test and gives exactly kLimit, while digit 9
        // lowers the quotient to 922337203685477579 and the result is set to kLimit. Further
        // digits leave it there.
        magnitude = magnitude > (kLimit - digit) / 10 ? kLimit : magnitude * 10 + digit;
    }
    // kLimit itself does not fit a signed 64-bit value, so the minimum is returned directly rather
    // than by negation.
    if (negative)
        return magnitude == kLimit ? std::numeric_limits<std::int64_t>::min()
                                   : -static_cast<std::int64_t>(magnitude);
    return magnitude >= kLimit ? std::numeric_limits<std::int64_t>::max()
                               : static_cast<std::int64_t>(magnitude);
}

std::int32_t ParseInt32(std::wstring_view text) {
    const std::int64_t value = ParseInt64(text);
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

double ParseDouble(const std::wstring& text) {
    return std::wcstod(text.c_str(), nullptr);
}

namespace {

// `run` holds no blank: cut it into pieces of at most `width`, each ending after the last
// separator that fits (or at `width` when none does).
void AppendBrokenRun(std::wstring& out, std::wstring_view run, std::size_t width) {
    while (run.size() > width) {
        const std::size_t separator = run.substr(0, width).find_last_of(L"\\/");
        // With width 10, "C:\data\file.txt" has its last fitting separator at index 7, so the cut
        // is 8 and "file.txt" goes to the next line. A separator at index 0 is passed over, as it
        // would leave a line holding nothing else.
        const std::size_t cut =
            separator == std::wstring_view::npos || separator == 0 ? width : separator + 1;
        out.append(run.substr(0, cut));
        out += L'\n';
        run.remove_prefix(cut);
    }
    out.append(run);
}

}  // namespace

std::wstring FitForMessageBox(const std::wstring& text, std::size_t width, std::size_t max_line) {
    std::wstring out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(L'\n', start);
        std::wstring line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (line.size() > max_line) {
            const std::size_t head = max_line / 2;
            // The ellipsis takes one place: a max_line of 1000 keeps 500 characters, the ellipsis
            // and the last 499.
            line = line.substr(0, head) + L"\u2026" + line.substr(line.size() - (max_line - head - 1));
        }
        std::size_t at = 0;
        while (at < line.size()) {
            const std::size_t blank = line.find(L' ', at);
            const std::size_t run_end = blank == std::wstring::npos ? line.size() : blank;
            // Neighbouring blanks give an empty run, which appends nothing, so the spacing is kept
            // as it was.
            AppendBrokenRun(out, std::wstring_view(line).substr(at, run_end - at), width);
            if (blank == std::wstring::npos)
                break;
            out += L' ';
            at = blank + 1;
        }
        if (end == std::wstring::npos)
            return out;
        out += L'\n';
        start = end + 1;
    }
}
