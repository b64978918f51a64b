/*
 * Composes the headers of a Windows executable in a zeroed buffer, with each header's offset
 * computed from the one before, and writes byte buffers to files. Fields that are not set stay
 * zero.
 */
#include <filesystem>
#include <fstream>

#include "support/pe_fixture.h"

namespace {

// Low byte first, so 0x5A4D is stored as 4D 5A. The buffer must already reach past `at` + 1.
void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    Put16(bytes, at, static_cast<std::uint16_t>(value));
    Put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

constexpr std::size_t kCoffHeaderSize = 20;
constexpr std::size_t kOptionalHeaderSizePe32 = 224;
constexpr std::size_t kOptionalHeaderSizePe32Plus = 240;
constexpr std::size_t kSectionHeaderSize = 40;

}  // namespace

std::vector<std::uint8_t> MinimalPeImage(std::uint16_t subsystem, PeKind kind, std::uint32_t pe_offset) {
    const bool plus = kind == PeKind::Pe32Plus;
    const std::size_t optional_size = plus ? kOptionalHeaderSizePe32Plus : kOptionalHeaderSizePe32;
    const std::size_t coff = pe_offset + 4;
    const std::size_t optional = coff + kCoffHeaderSize;
    const std::size_t section = optional + optional_size;
    // For Pe32Plus at 0x80 the section header starts at 128 + 4 + 20 + 240 = 392 and the image is
    // 432 bytes.
    std::vector<std::uint8_t> bytes(section + kSectionHeaderSize, 0);

    Put16(bytes, 0, 0x5A4D);  // "MZ"
    // This field ends at byte 64, so a smaller pe_offset would make the headers overlap it.
    Put32(bytes, 60, pe_offset);
    Put32(bytes, pe_offset, 0x00004550);  // "PE\0\0"

    Put16(bytes, coff, plus ? 0x8664 : 0x014C);  // machine: x64 or i386
    Put16(bytes, coff + 2, 1);  // one section header, as every linked program has at least one
    // Readers use this size to find the section header behind the optional header.
    Put16(bytes, coff + 16, static_cast<std::uint16_t>(optional_size));
    Put16(bytes, coff + 18, plus ? 0x0022 : 0x0102);  // executable image (large address aware / 32-bit)

    Put16(bytes, optional, plus ? 0x020B : 0x010B);  // optional header magic
    // These offsets fit both kinds: PE32+ drops one 4-byte field but widens the image base by
    // four.
    Put32(bytes, optional + 32, 0x1000);             // section alignment
    Put32(bytes, optional + 36, 0x200);              // file alignment
    Put16(bytes, optional + 68, subsystem);

    const char name[] = ".text";
    for (std::size_t i = 0; i + 1 < sizeof(name); ++i)
        bytes[section + i] = static_cast<std::uint8_t>(name[i]);
    return bytes;
}

bool WriteBinaryFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open makes the write fail too, so one check covers both.
    return static_cast<bool>(out);
}
