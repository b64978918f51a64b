// SaveMeta.xbx: any bytes give lines and a name without fault, and a rename of what was read
// reads back as the new name with the other lines kept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "saves/save_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const std::vector<std::wstring> lines = SaveMetaLines(bytes);
    for (const std::wstring& line : lines)
        if (line.empty() || line.find(L'\n') != std::wstring::npos)
            std::abort();

    // A name as the rename rules accept it: no character below U+0020.
    std::wstring name = ReadSaveMetaName(bytes);
    std::erase_if(name, [](wchar_t c) { return c < 0x20; });
    name += L"x";
    const std::vector<std::uint8_t> rewritten = RewriteSaveMeta(bytes, name);
    if (rewritten.size() < 2 || rewritten[0] != 0xFF || rewritten[1] != 0xFE)
        std::abort();
    if (ReadSaveMetaName(rewritten) != name)
        std::abort();
    const std::vector<std::wstring> after = SaveMetaLines(rewritten);
    if (after.size() != lines.size() && after.size() != lines.size() + 1)
        std::abort();
    return 0;
}
