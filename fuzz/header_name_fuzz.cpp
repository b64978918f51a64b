// .header files: any bytes give a name of at most 128 units without fault, and a rename
// changes bytes 8..263 only and reads back as the new name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "saves/save_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    // The first byte picks the length of the new name (0..255 units, longer than the field).
    const std::size_t name_length = data[0];
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    const std::wstring name = ReadHeaderName(bytes);
    if (name.size() > kHeaderNameUnits || name.find(L'\0') != std::wstring::npos)
        std::abort();
    if (bytes.size() < kHeaderMinSize && !name.empty())
        std::abort();

    std::wstring new_name;
    for (std::size_t i = 0; i < name_length; ++i)
        new_name.push_back(static_cast<wchar_t>(0x20 + (i * 37 + name_length) % 0xD000));
    const auto rewritten = RewriteHeaderName(bytes, new_name);
    if (rewritten.has_value() != (bytes.size() >= kHeaderMinSize))
        std::abort();
    if (!rewritten)
        return 0;
    if (rewritten->size() != bytes.size())
        std::abort();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if ((i < kHeaderNameOffset || i >= kHeaderMinSize) && (*rewritten)[i] != bytes[i])
            std::abort();
    if (ReadHeaderName(*rewritten) != new_name.substr(0, kHeaderNameUnits))
        std::abort();
    return 0;
}
