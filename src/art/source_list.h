#pragma once
// The text of an art source list: alternatives separated by "|", each a path, optionally
// "#" and an entry name, optionally "@x,y,width,height" (a crop). No Windows header.

#include <string>
#include <vector>

// The alternatives in order, each trimmed, empty ones left out.
std::vector<std::wstring> SplitArtSources(const std::wstring& list);

struct ArtSource {
    std::wstring path;  // trimmed, placeholders not yet expanded
    bool has_entry = false;
    std::string entry;    // 8-bit: characters above 127 become '?'
    bool crop_ok = true;  // false: a crop part without exactly four numbers
    int crop_x = 0, crop_y = 0, crop_width = 0, crop_height = 0;  // width 0: no crop
};

// A "@" or "#" starts its part only when no "\" or "/" follows it, so folders such as
// Pics@Home stay part of the path.
ArtSource ParseArtSource(const std::wstring& alternative);
