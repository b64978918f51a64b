#pragma once
// The two pieces of a Windows executable's headers that tell its subsystem. Kept free of any
// Windows header so the checks read on their own and build anywhere.

#include <cstdint>
#include <optional>
#include <span>

inline constexpr std::size_t kDosHeaderSize = 64;
inline constexpr std::size_t kPeHeaderReadSize = 264;

// The file offset of the PE header from the first 64 bytes, when they are a full "MZ" header.
std::optional<std::uint32_t> PeHeaderOffset(std::span<const std::uint8_t> dos_header);

// Whether the 264 bytes read at the PE header start with "PE\0\0" and name the console
// subsystem (3) in the optional header; both the 32- and 64-bit layouts keep it at offset 92.
bool IsConsoleSubsystem(std::span<const std::uint8_t> pe_header);
