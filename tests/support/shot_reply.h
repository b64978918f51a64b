#pragma once
// How a screenshot helper tells scripts/screenshots where its window is: one line,
// "left top width height" in screen pixels (then whatever the caller adds), written aside and
// moved into place so that the script never reads half a line.

#include <windows.h>

#include <cstdio>
#include <string>

inline bool WriteShotReply(const std::wstring& path, const RECT& r, const std::wstring& extra = L"") {
    const std::wstring partial = path + L".tmp";
    FILE* out = _wfopen(partial.c_str(), L"w");
    if (!out)
        return false;
    std::fprintf(out, "%ld %ld %ld %ld%ls\n", r.left, r.top, r.right - r.left, r.bottom - r.top,
                 extra.empty() ? L"" : (L" " + extra).c_str());
    const bool written = std::fclose(out) == 0;
    return MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) && written;
}
