/*
 * Reads and replaces the name inside two byte formats, working purely in memory. SaveMeta data is
 * split into text lines, from UTF-16LE when it starts with a byte order mark and from UTF-8
 * otherwise; the name is the rest of its first name line, and a rewrite puts out UTF-16LE whatever
 * came in. A header is binary, with the name as big-endian UTF-16 units in a field of fixed size,
 * and a rewrite keeps every byte outside that field.
 */
#include "saves/save_names.h"

#include "base/byte_reader.h"

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Appends one code point as UTF-16 units, whatever the width of wchar_t.
void AppendCodePoint(std::wstring& out, std::uint32_t code_point) {
    if (code_point < 0x10000) {
        out.push_back(static_cast<wchar_t>(code_point));
        return;
    }
    // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D give
    // 0xD83D and whose lower ten bits 0x200 give 0xDE00.
    code_point -= 0x10000;
    out.push_back(static_cast<wchar_t>(0xD800 + (code_point >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 + (code_point & 0x3FF)));
}

// UTF-8 to UTF-16 the way Windows converts it: every maximal ill-formed piece becomes one
// U+FFFD (overlong forms, surrogates and values past U+10FFFF are ill-formed).
std::wstring DecodeUtf8(std::span<const std::uint8_t> bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            out.push_back(static_cast<wchar_t>(lead));
            ++i;
            continue;
        }
        int length = 0;
        std::uint32_t code_point = 0;
        // Four leads narrow this range: E0 and F0 raise the lower bound to shut out overlong
        // forms, ED lowers the upper one to shut out surrogates, and F4 does so to stay within
        // U+10FFFF.
        std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code_point = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code_point = lead & 0x0F;
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code_point = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        } else {
            // A stray continuation byte, C0, C1 or anything from F5 up cannot start a character,
            // so it is replaced on its own.
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool complete = true;
        for (int k = 1; k < length; ++k, ++j) {
            const std::uint8_t lower = k == 1 ? low : 0x80;
            const std::uint8_t upper = k == 1 ? high : 0xBF;
            if (j >= bytes.size() || bytes[j] < lower || bytes[j] > upper) {
                complete = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the
            // euro sign.
            code_point = (code_point << 6) | (bytes[j] & 0x3F);
        }
        if (complete)
            AppendCodePoint(out, code_point);
        else
            out.push_back(kReplacement);
        // After a broken sequence j stands on the byte that did not fit, which is then decoded
        // afresh: E2 82 41 gives U+FFFD and "A". As j is at least i + 1, the loop always moves on.
        i = j;
    }
    return out;
}

std::wstring DecodeUtf16LE(std::span<const std::uint8_t> bytes) {
    std::wstring out;
    ByteReader reader(bytes);
    out.reserve(bytes.size() / 2);
    // An odd last byte is left unread.
    while (reader.Remaining() >= 2)
        out.push_back(static_cast<wchar_t>(reader.U16LE()));
    return out;
}

// Matches "name=" at the very start of the line, folding only ASCII letters so that the result
// does not depend on the locale. "NAME=x" matches, " name=x" and "name =x" do not.
bool IsNameLine(const std::wstring& line) {
    static constexpr wchar_t kName[] = L"name=";
    if (line.size() < 5)
        return false;
    for (std::size_t i = 0; i < 5; ++i) {
        wchar_t c = line[i];
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != kName[i])
            return false;
    }
    return true;
}

void AppendUtf16LE(std::vector<std::uint8_t>& out, std::uint32_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>((unit >> 8) & 0xFF));
}

// The text's UTF-16 units; a wider wchar_t holding a code point past U+FFFF gives a pair.
std::vector<std::uint16_t> Utf16Units(const std::wstring& text) {
    std::vector<std::uint16_t> units;
    units.reserve(text.size());
    for (wchar_t c : text) {
        const auto value = static_cast<std::uint32_t>(c);
        if (value > 0xFFFF && value <= 0x10FFFF) {
            units.push_back(static_cast<std::uint16_t>(0xD800 + ((value - 0x10000) >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + ((value - 0x10000) & 0x3FF)));
        } else {
            // Surrogates already in the text, as with a 16-bit wchar_t, pass through unchanged;
            // only a value past U+10FFFF is replaced.
            units.push_back(static_cast<std::uint16_t>(value > 0xFFFF ? kReplacement : value));
        }
    }
    return units;
}

}  // namespace

std::vector<std::wstring> SaveMetaLines(std::span<const std::uint8_t> bytes) {
    const bool utf16 = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    const std::wstring text = utf16 ? DecodeUtf16LE(bytes.subspan(2)) : DecodeUtf8(bytes);
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    // With <= the text after the last line break is handled too; when that is empty, it is dropped
    // like any blank line. So "a\r\n\r\nb" gives "a" and "b", and a rewrite does not bring blank
    // lines back.
    while (start <= text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::size_t length = end - start;
        if (length > 0 && text[start + length - 1] == L'\r')
            --length;
        if (length > 0)
            lines.push_back(text.substr(start, length));
        start = end + 1;
    }
    return lines;
}

// The first name line wins, even when its name is empty. Blanks around the name are kept;
// FindSaves trims them.
std::wstring ReadSaveMetaName(std::span<const std::uint8_t> bytes) {
    for (const std::wstring& line : SaveMetaLines(bytes))
        if (IsNameLine(line))
            return line.substr(5);
    return {};
}

std::wstring ReadHeaderName(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderMinSize)
        return {};
    ByteReader reader(bytes);
    reader.Seek(kHeaderNameOffset);
    std::wstring name;
    // The field needs no closing zero when the name fills it, so the count of units ends the loop
    // as well.
    for (std::size_t i = 0; i < kHeaderNameUnits; ++i) {
        const std::uint16_t unit = reader.U16BE();
        if (unit == 0)
            break;
        name.push_back(static_cast<wchar_t>(unit));
    }
    return name;
}

std::vector<std::uint8_t> RewriteSaveMeta(std::span<const std::uint8_t> bytes, const std::wstring& name) {
    std::vector<std::wstring> lines = SaveMetaLines(bytes);
    const std::wstring name_line = L"Name=" + name;
    bool replaced = false;
    // Goes on after the first match, so that no duplicate name line keeps the old name. Other
    // lines keep their text and order.
    for (std::wstring& line : lines) {
        if (IsNameLine(line)) {
            line = name_line;
            replaced = true;
        }
    }
    if (!replaced)
        lines.insert(lines.begin(), name_line);
    std::vector<std::uint8_t> out;
    // Written low byte first, this becomes FF FE, the mark by which SaveMetaLines recognizes
    // UTF-16LE on the next read.
    AppendUtf16LE(out, 0xFEFF);
    for (const std::wstring& line : lines) {
        for (std::uint16_t unit : Utf16Units(line))
            AppendUtf16LE(out, unit);
        AppendUtf16LE(out, L'\r');
        AppendUtf16LE(out, L'\n');
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> RewriteHeaderName(std::span<const std::uint8_t> bytes,
                                                           const std::wstring& name) {
    // The writes below index without a check of their own, so kHeaderMinSize must reach at least
    // to the end of the name field.
    if (bytes.size() < kHeaderMinSize)
        return std::nullopt;
    std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
    const std::vector<std::uint16_t> units = Utf16Units(name);
    // Runs over the whole field, not just the name: the zeros after a short name wipe out the rest
    // of a longer old one. Units beyond kHeaderNameUnits are cut off. The high byte goes first, so
    // "A" is stored as 00 41.
    for (std::size_t i = 0; i < kHeaderNameUnits; ++i) {
        const std::uint16_t unit = i < units.size() ? units[i] : 0;
        out[kHeaderNameOffset + 2 * i] = static_cast<std::uint8_t>(unit >> 8);
        out[kHeaderNameOffset + 2 * i + 1] = static_cast<std::uint8_t>(unit & 0xFF);
    }
    return out;
}
