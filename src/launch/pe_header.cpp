/*
 * Checks bytes the caller has already read, with no file access: PeHeaderOffset gives the place to
 * read next, and IsConsoleSubsystem judges what was read there.
 */
#include "launch/pe_header.h"

#include "base/byte_reader.h"

namespace {

constexpr std::uint16_t kMzSignature = 0x5A4D;
constexpr std::uint32_t kPeSignature = 0x00004550;
constexpr std::size_t kPeOffsetField = 60;
// 4 bytes of signature and 20 of file header come first, so this is offset 68 of the optional
// header.
constexpr std::size_t kSubsystemField = 92;
constexpr std::uint16_t kConsoleSubsystem = 3;

}  // namespace

std::optional<std::uint32_t> PeHeaderOffset(std::span<const std::uint8_t> dos_header) {
    if (dos_header.size() < kDosHeaderSize)
        return std::nullopt;
    bool ok = true;
    if (U16LEAt(dos_header, 0, ok) != kMzSignature)
        return std::nullopt;
    const std::uint32_t offset = U32LEAt(dos_header, kPeOffsetField, ok);
    return ok ? std::optional<std::uint32_t>(offset) : std::nullopt;
}

bool IsConsoleSubsystem(std::span<const std::uint8_t> pe_header) {
    if (pe_header.size() < kPeHeaderReadSize)
        return false;
    bool ok = true;
    return U32LEAt(pe_header, 0, ok) == kPeSignature &&
           U16LEAt(pe_header, kSubsystemField, ok) == kConsoleSubsystem && ok;
}
