/*
 * Reads the file tree of an XDVDFS disc image into a flat list, without extracting anything.
 * FindXdvdfsVolume looks for the signature at each candidate base and gives the root table, from
 * which ReadXdvdfsTree starts the walk. ReadXdvdfsDirectory calls itself for each folder, and all
 * its calls share the entries, the message and the set of tables seen. When the walk returns
 * false, the entries may already hold part of the tree.
 */
#include "setup/xdvdfs.h"

#include <cstring>
#include <cwchar>
#include <unordered_set>

#include "base/byte_reader.h"

// A range that does not fit fails as a whole and copies nothing. An empty read succeeds without
// memcpy, whose pointers must be valid even for 0 bytes.
bool MemoryImage::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (!RangeFits(offset, out.size(), bytes_.size()))
        return false;
    if (!out.empty())
        std::memcpy(out.data(), bytes_.data() + offset, out.size());
    return true;
}

bool FindXdvdfsVolume(ImageSource& image, XdvdfsVolume& volume) {
    std::vector<std::uint8_t> sector(kXdvdfsSectorSize);
    // A candidate that cannot be read is passed over, since a short image may end before the later
    // bases. The volume is written only once a signature matches.
    for (std::uint64_t base : kXdvdfsCandidateBases) {
        if (!image.ReadAt(base + kXdvdfsDescriptorOffset, sector))
            continue;
        if (std::memcmp(sector.data(), kXdvdfsSignature, 20) != 0)
            continue;
        bool ok = true;
        volume.base = base;
        volume.root_sector = U32LEAt(sector, 20, ok);
        volume.root_size = U32LEAt(sector, 24, ok);
        return true;
    }
    return false;
}

// Counts in units of 1024 cubed: 1,610,612,736 bytes give "1.5 GB".
std::wstring FormatGigabytes(std::uint64_t bytes) {
    wchar_t text[64];
    std::swprintf(text, 64, L"%.1f GB", static_cast<double>(bytes) / 1073741824.0);
    return text;
}

namespace {

// A name that opens a device instead of a file: CON, NUL, AUX, PRN, COM0-COM9 and LPT0-LPT9
// (also with the superscript digits 1, 2 and 3), in any letter case and whatever follows a dot.
bool IsDeviceName(const std::wstring& name) {
    // Only the part before the first dot counts, without its trailing spaces: "con .txt" is cut to
    // "CON " and then "CON", a device name. With no dot, find returns npos and substr takes the
    // whole name.
    std::wstring base = FoldDiscName(name.substr(0, name.find(L'.')));
    while (!base.empty() && base.back() == L' ')
        base.pop_back();
    if (base == L"CON" || base == L"NUL" || base == L"AUX" || base == L"PRN")
        return true;
    if (base.size() != 4 || (base.compare(0, 3, L"COM") != 0 && base.compare(0, 3, L"LPT") != 0))
        return false;
    const wchar_t digit = base[3];
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

}  // namespace

// Upper-cases Latin-1 letters one for one, so names that differ only in case fold to the same
// text: 0xE9 becomes 0xC9. The division sign 0xF7 sits among the small letters but has no capital,
// and the last two cases have capitals outside Latin-1.
std::wstring FoldDiscName(std::wstring name) {
    for (wchar_t& c : name) {
        if ((c >= L'a' && c <= L'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
            c = static_cast<wchar_t>(c - 0x20);
        else if (c == 0xFF)
            c = 0x178;  // y with diaeresis
        else if (c == 0xB5)
            c = 0x39C;  // micro sign: Greek capital mu
    }
    return name;
}

// Refuses names that Windows would not store as written. It drops trailing dots and spaces, so
// "a." would land on "a"; a slash would lead to another folder and a colon names a stream.
bool IsUnusableDiscName(const std::wstring& name) {
    if (name.empty() || name.back() == L'.' || name.back() == L' ')
        return true;  // also "." and ".."
    for (wchar_t c : name) {
        if (c < 32 || std::wcschr(L"\\/:*?\"<>|", c) != nullptr)
            return true;
    }
    return IsDeviceName(name);
}

namespace {

std::wstring FolderForMessage(const std::wstring& relative_path) {
    return relative_path.empty() ? L"its root" : relative_path;
}

}  // namespace

// Walks one directory table and, depth first, the tables below it. An entry has 14 fixed bytes:
// two 16-bit child links at 0 and 2, the sector at 4, the size at 8, the attributes at 12 and the
// name length at 13; the name follows. The links form a binary tree and count 4-byte slots from
// the table's start. `pending` is a stack, so entries come out in the order of the walk, not
// sorted by name.
bool ReadXdvdfsDirectory(ImageSource& image, std::uint64_t base, std::uint32_t sector, std::uint32_t size,
                         const std::wstring& relative_path, std::vector<DiscEntry>& entries,
                         std::uint32_t depth, std::wstring& message, XdvdfsTablesSeen& tables_seen) {
    // An empty folder has no table. Its sector is not recorded, so several empty folders may give
    // the same one.
    if (size == 0)
        return true;
    // The size is tested before the buffer is allocated. insert reports false for a sector already
    // read, which stops a folder that leads back to one above it.
    if (size > kXdvdfsMaxTableSize || !tables_seen.insert(sector).second) {
        message = L"The disc image has a corrupt directory (" + FolderForMessage(relative_path) + L").";
        return false;
    }
    // Every table so far was new, so the tree really is this deep.
    if (depth > kXdvdfsMaxDepth) {
        message = L"The disc image has folders nested more than " + std::to_wstring(kXdvdfsMaxDepth) +
                  L" levels deep (" + FolderForMessage(relative_path) + L").";
        return false;
    }
    // The sector is widened before multiplying; a 32-bit product would wrap for tables 4 GiB or
    // more past the base.
    const std::uint64_t table_offset = base + std::uint64_t{sector} * kXdvdfsSectorSize;
    std::vector<std::uint8_t> table(size);
    if (!image.ReadAt(table_offset, table)) {
        message = L"Could not read a directory of the disc image (" + FolderForMessage(relative_path) +
                  L"). Is the file complete?";
        return false;
    }

    // Entries sit on 4-byte slots; marking each slot once keeps a child that points back from
    // looping inside this table.
    std::vector<bool> visited(size / 4 + 1);
    std::vector<std::uint32_t> pending{0};
    // The file system ignores letter case: a second name that differs only in case would
    // overwrite the first.
    std::unordered_set<std::wstring> folded_names;
    const std::span<const std::uint8_t> bytes(table);
    while (!pending.empty()) {
        const std::uint32_t o = pending.back();
        pending.pop_back();
        // A 16-bit link can reach byte 262,140, far past a small table, so the range is tested
        // before `visited` is indexed. In a 100-byte table offset 84 passes (84 + 14 = 98) and 88
        // does not (102).
        if (std::uint64_t{o} + 14 > size || visited[o / 4])
            continue;
        visited[o / 4] = true;
        bool ok = true;
        const std::uint16_t first = U16LEAt(bytes, o, ok);
        const std::uint16_t second = U16LEAt(bytes, o + 2, ok);
        if (first == 0xFFFF && second == 0xFFFF)
            continue;  // filler
        const std::uint8_t name_length = U8At(bytes, o + 13, ok);
        // An entry whose name would run past the table is skipped before its links are pushed, so
        // they are not followed from here.
        if (std::uint64_t{o} + 14 + name_length > size)
            continue;
        const std::uint32_t entry_sector = U32LEAt(bytes, o + 4, ok);
        const std::uint32_t entry_size = U32LEAt(bytes, o + 8, ok);
        const std::uint8_t attributes = U8At(bytes, o + 12, ok);
        // Link 0 means no child, as slot 0 is the entry the walk began with. Link 5 leads to byte
        // 20.
        if (first != 0)
            pending.push_back(std::uint32_t{first} * 4);
        if (second != 0)
            pending.push_back(std::uint32_t{second} * 4);

        std::wstring name(name_length, L'\0');
        // Each byte becomes the character with the same number, which is Latin-1, the range
        // FoldDiscName handles.
        for (std::size_t i = 0; i < name_length; ++i)
            name[i] = static_cast<wchar_t>(table[o + 14 + i]);
        if (IsUnusableDiscName(name) || !folded_names.insert(FoldDiscName(name)).second) {
            message =
                L"The disc image contains an unusable file name in " + FolderForMessage(relative_path) + L".";
            return false;
        }
        const std::wstring full = relative_path.empty() ? name : relative_path + L"\\" + name;
        // Bit 0x10 marks a folder. It is listed before its contents, so going through the entries
        // in order meets a folder before anything inside it.
        if (attributes & 0x10) {
            entries.push_back({full, 0, 0, true});
            if (!ReadXdvdfsDirectory(image, base, entry_sector, entry_size, full, entries, depth + 1, message,
                                     tables_seen))
                return false;
        } else {
            // The offset includes the volume's base, so it can be passed to ReadAt as it is.
            entries.push_back(
                {full, base + std::uint64_t{entry_sector} * kXdvdfsSectorSize, entry_size, false});
        }
    }
    return true;
}

bool ReadXdvdfsTree(ImageSource& image, const XdvdfsVolume& volume, std::vector<DiscEntry>& entries,
                    std::wstring& message) {
    // One set serves the whole walk, so a table reached from two different folders is also
    // refused. The root has depth 0 and an empty path, which keeps a leading backslash off the
    // names in it.
    XdvdfsTablesSeen tables_seen;
    return ReadXdvdfsDirectory(image, volume.base, volume.root_sector, volume.root_size, L"", entries, 0,
                               message, tables_seen);
}
