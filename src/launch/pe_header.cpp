#include "launch/pe_header.h"

namespace {

std::uint32_t Read16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t Read32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return Read16(bytes, at) | (Read16(bytes, at + 2) << 16);
}

constexpr std::uint32_t kMzSignature = 0x5A4D;
constexpr std::uint32_t kPeSignature = 0x00004550;
constexpr std::size_t kPeOffsetField = 60;
constexpr std::size_t kSubsystemField = 92;
constexpr std::uint32_t kConsoleSubsystem = 3;

}  // namespace

std::optional<std::uint32_t> PeHeaderOffset(std::span<const std::uint8_t> dos_header) {
    if (dos_header.size() < kDosHeaderSize || Read16(dos_header, 0) != kMzSignature)
        return std::nullopt;
    return Read32(dos_header, kPeOffsetField);
}

bool IsConsoleSubsystem(std::span<const std::uint8_t> pe_header) {
    if (pe_header.size() < kPeHeaderReadSize || Read32(pe_header, 0) != kPeSignature)
        return false;
    return Read16(pe_header, kSubsystemField) == kConsoleSubsystem;
}
