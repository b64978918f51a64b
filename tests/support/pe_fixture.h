#pragma once
// Minimal Windows executables for tests that look at a program's subsystem: just the headers
// a loader reads first, no code.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::uint16_t kSubsystemWindowsGui = 2;
inline constexpr std::uint16_t kSubsystemWindowsConsole = 3;

enum class PeKind { Pe32, Pe32Plus };

// A DOS header pointing at `pe_offset`, the "PE\0\0" signature, a COFF header, a complete
// optional header of the given kind naming `subsystem`, and one empty section header.
std::vector<std::uint8_t> MinimalPeImage(std::uint16_t subsystem, PeKind kind = PeKind::Pe32Plus,
                                         std::uint32_t pe_offset = 0x80);

// Writes the bytes to the file, replacing it; false when that fails.
bool WriteBinaryFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes);
