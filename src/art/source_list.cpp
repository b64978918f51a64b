/*
 * Takes an art list apart into alternatives, and one alternative into path, entry name and crop.
 * The parser cuts from the right, crop first and entry second, and what remains is the path.
 */
#include "art/source_list.h"

#include "base/text.h"

namespace {

// The position of the first `mark` that no path separator follows, or npos.
std::size_t PartStart(const std::wstring& text, wchar_t mark) {
    const std::size_t at = text.find(mark);
    if (at == std::wstring::npos || text.find_first_of(L"\\/", at) != std::wstring::npos)
        return std::wstring::npos;
    return at;
}

std::string EightBit(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

}  // namespace

std::vector<std::wstring> SplitArtSources(const std::wstring& list) {
    std::vector<std::wstring> alternatives;
    for (const std::wstring& piece : Split(list, L'|')) {
        std::wstring trimmed = Trim(piece);
        if (!trimmed.empty())
            alternatives.push_back(std::move(trimmed));
    }
    return alternatives;
}

ArtSource ParseArtSource(const std::wstring& alternative) {
    ArtSource source;
    std::wstring rest = alternative;
    // For "a.bin#bg@0,0,64,32" this takes the four numbers and leaves "a.bin#bg", so the crop text
    // cannot end up in the entry name.
    if (const std::size_t at = PartStart(rest, L'@'); at != std::wstring::npos) {
        const std::vector<std::wstring> numbers = Split(rest.substr(at + 1), L',');
        if (numbers.size() == 4) {
            source.crop_x = ParseInt32(numbers[0]);
            source.crop_y = ParseInt32(numbers[1]);
            source.crop_width = ParseInt32(numbers[2]);
            source.crop_height = ParseInt32(numbers[3]);
        } else {
            // The rest is still parsed; LoadArtSource checks this flag and gives up before it
            // opens the file.
            source.crop_ok = false;
        }
        rest.resize(at);
    }
    if (const std::size_t at = PartStart(rest, L'#'); at != std::wstring::npos) {
        // Set even when the name after the mark is empty.
        source.has_entry = true;
        source.entry = EightBit(rest.substr(at + 1));
        rest.resize(at);
    }
    source.path = Trim(rest);
    return source;
}
