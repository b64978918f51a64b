// The PE header reader over a whole file, read the way the launcher reads a game executable:
// the DOS header from the start, then the PE header at the offset it names.
#include <cstddef>
#include <cstdint>
#include <span>

#include "launch/pe_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    // Both readers are also handed short and odd-sized pieces directly.
    (void)IsConsoleSubsystem(file);
    const std::optional<std::uint32_t> offset =
        PeHeaderOffset(file.first(size < kDosHeaderSize ? size : kDosHeaderSize));
    if (!offset || *offset > size)
        return 0;
    const std::size_t left = size - *offset;
    (void)IsConsoleSubsystem(file.subspan(*offset, left < kPeHeaderReadSize ? left : kPeHeaderReadSize));
    return 0;
}
