/*
 * Finds one named member in a CON, LIVE or PIRS package held in memory and copies out its bytes.
 * ReadStfsMember takes the block layout and the place of the file table from the header, loads the
 * table through ReadBlocks, then walks its 64-byte entries and loads the matching member the same
 * way. Both loads turn block numbers into file offsets with StfsBlockOffset, so the layout must be
 * filled in before either one.
 */
#include "art/stfs.h"

#include <algorithm>
#include <cstring>

#include "base/byte_reader.h"

namespace {

constexpr std::uint64_t kBlockSize = 4096;
constexpr std::size_t kEntrySize = 64;

bool HasPackageMagic(std::span<const std::uint8_t> package) {
    for (const char* magic : {"CON ", "LIVE", "PIRS"}) {
        if (std::memcmp(package.data(), magic, 4) == 0)
            return true;
    }
    return false;
}

struct Layout {
    int shift = 0;
    std::uint64_t data_start = 0;
};

// `count` blocks from `first`, each 4096 bytes or the rest of the file.
bool ReadBlocks(std::span<const std::uint8_t> package, const Layout& layout, std::uint32_t first,
                std::uint32_t count, std::vector<std::uint8_t>& out) {
    out.clear();
    for (std::uint64_t k = 0; k < count; ++k) {
        const std::uint64_t block = first + k;
        if (block > 0xFFFFFFFFu)
            return false;
        const std::uint64_t at =
            StfsBlockOffset(static_cast<std::uint32_t>(block), layout.shift, layout.data_start);
        if (at >= package.size())
            return false;
        // Only a block that reaches the end of the file can come out shorter than 4096 bytes, so a
        // caller must compare the total with the size it needs.
        const std::uint64_t length = std::min<std::uint64_t>(kBlockSize, package.size() - at);
        out.insert(out.end(), package.begin() + static_cast<std::ptrdiff_t>(at),
                   package.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    return true;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares only the first wanted.size() bytes, so stored must hold at least that many; the caller
// checks the lengths first.
bool SameNameIgnoringCase(std::span<const std::uint8_t> stored, std::string_view wanted) {
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (LowerAscii(static_cast<char>(stored[i])) != LowerAscii(wanted[i]))
            return false;
    }
    return true;
}

}  // namespace

std::uint64_t StfsBlockOffset(std::uint32_t block, int shift, std::uint64_t data_start) {
    const std::uint64_t b = block;
    // Data block b has b / 170 + 1 first-level hash tables before it, each 1 << shift blocks long.
    // With shift 0, block 169 lands at 170, while block 170 lands at 170 + 2 + 1 = 173 because a
    // second-level table joins in.
    std::uint64_t c = b + (((b + 170) / 170) << shift);
    if (b >= 170)
        c += ((b + 28900) / 28900) << shift;
    if (b >= 28900)
        c += std::uint64_t{1} << shift;
    return c * kBlockSize + data_start;
}

bool ReadStfsMember(std::span<const std::uint8_t> package, std::string_view name,
                    std::vector<std::uint8_t>& out) {
    if (package.size() < kBlockSize || !HasPackageMagic(package))
        return false;
    bool ok = true;
    const std::uint64_t header_size = U32BEAt(package, 0x340, ok);
    Layout layout;
    // Rounds up to a whole block: a header size of 0xAD0E gives a data start of 0xB000.
    layout.data_start = (header_size + kBlockSize - 1) / kBlockSize * kBlockSize;
    layout.shift = (U8At(package, 0x37B, ok) & 1) ? 0 : 1;
    const std::uint32_t table_blocks = U16LEAt(package, 0x37C, ok);
    ByteReader first_reader(package);
    first_reader.Seek(0x37E);
    const std::uint32_t table_first = first_reader.U24LE();
    if (!ok || !first_reader.Ok() || table_blocks < 1 || table_blocks > 64)
        return false;

    std::vector<std::uint8_t> table;
    if (!ReadBlocks(package, layout, table_first, table_blocks, table))
        return false;
    for (std::size_t at = 0; at + kEntrySize <= table.size(); at += kEntrySize) {
        ByteReader entry(std::span<const std::uint8_t>(table).subspan(at, kEntrySize));
        const auto stored_name = entry.Bytes(40);
        if (stored_name[0] == 0)
            return false;  // the end of the table
        const std::uint8_t flags = entry.U8();
        const std::uint32_t blocks = entry.U24LE();
        entry.Skip(3);
        const std::uint32_t first = entry.U24LE();
        entry.Skip(2);
        const std::uint32_t size = entry.U32BE();
        const bool folder = (flags & 0x80) != 0;
        const bool consecutive = (flags & 0x40) != 0;
        if (folder || !consecutive)
            continue;
        // A length field can claim up to 63 characters; only 40 are stored.
        if ((flags & 0x3Fu) != name.size() || name.size() > stored_name.size() ||
            !SameNameIgnoringCase(stored_name, name))
            continue;
        // Two blocks hold at most 8192 bytes, so a size of 9000 is refused before anything is
        // copied; a size of 5000 reads both blocks and the resize then drops the other 3192 bytes.
        if (std::uint64_t{blocks} * kBlockSize < size)
            return false;
        if (!ReadBlocks(package, layout, first, blocks, out) || out.size() < size)
            return false;
        out.resize(size);
        return true;
    }
    return false;
}
