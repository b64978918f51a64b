/*
 * Walks the section headers of an XBE held in memory until one is named $$XTIMAGE, then checks
 * that section for an XPR0 header and hands its DXT1 data to DecodeDxt1Linear. Field reads give 0
 * past the end, so RangeFits decides whether a name or a section's bytes may be touched.
 */
#include "art/xbe.h"

#include <cstring>

#include "art/dxt.h"
#include "base/byte_reader.h"

namespace {

constexpr std::uint32_t kMaxSections = 1024;
constexpr std::uint32_t kSectionHeaderSize = 56;
constexpr std::uint32_t kDxt1Format = 0x0C;

// A field beyond the end of the file reads as 0.
std::uint32_t Field(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    bool ok = true;
    return U32LEAt(bytes, offset, ok);
}

bool NameIsTitleImage(std::span<const std::uint8_t> file, std::uint32_t offset) {
    static constexpr char kName[10] = "$$XTIMAGE";  // with its NUL: 10 bytes
    return RangeFits(offset, sizeof(kName), file.size()) &&
           std::memcmp(file.data() + offset, kName, sizeof(kName)) == 0;
}

bool DecodeTitleSection(std::span<const std::uint8_t> section, ArtImage& out) {
    // 28 bytes cover the last field read below, the format word at offset 24.
    if (section.size() < 28 || std::memcmp(section.data(), "XPR0", 4) != 0)
        return false;
    const std::uint32_t header_size = Field(section, 8);
    const std::uint32_t data_offset = Field(section, 16);
    const std::uint32_t format = Field(section, 24);
    if (((format >> 8) & 0xFF) != kDxt1Format)
        return false;
    // Each side is a power of two stored as a 4-bit exponent: format 0x07700C00 has type 0x0C and
    // both exponents 7, giving 128 by 128.
    const int width = 1 << ((format >> 20) & 15);
    const int height = 1 << ((format >> 24) & 15);
    return DecodeDxt1Linear(section, std::uint64_t{header_size} + data_offset, width, height, out);
}

}  // namespace

bool ReadXbeTitleImage(std::span<const std::uint8_t> file, ArtImage& out) {
    if (file.size() < 4 || std::memcmp(file.data(), "XBEH", 4) != 0)
        return false;
    const std::uint32_t base = Field(file, 0x104);
    const std::uint32_t count = Field(file, 0x11C);
    const std::uint32_t table =
        Field(file, 0x120) - base;  // addresses are 32-bit: wraps as the loader's would
    for (std::uint32_t i = 0; i < count && i < kMaxSections; ++i) {
        const std::uint64_t header = std::uint64_t{table} + std::uint64_t{kSectionHeaderSize} * i;
        const std::uint32_t raw_address = Field(file, header + 12);
        const std::uint32_t raw_size = Field(file, header + 16);
        // Names are stored as load addresses: with a base of 0x10000, address 0x10400 means file
        // offset 0x400. An address below the base wraps to a large offset, which NameIsTitleImage
        // checks before reading.
        const std::uint32_t name = Field(file, header + 20) - base;
        if (!NameIsTitleImage(file, name))
            continue;
        // The first section of that name decides.
        if (!RangeFits(raw_address, raw_size, file.size()))
            return false;
        return DecodeTitleSection(file.subspan(raw_address, raw_size), out);
    }
    return false;
}
