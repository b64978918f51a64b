#pragma once
// Our own writer of XDVDFS disc images, for tests and the demo: a list of folders and files
// becomes directory tables and file data, laid out the way the launcher's reader expects. It
// checks nothing on purpose, so a test can write names and trees no real disc would hold.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

struct XdvdfsItem {
    std::string path;  // components joined with "/", bytes as they go on disc
    bool folder = false;
    std::vector<std::uint8_t> data;
    // When `data` is empty: a file of this many bytes of XdvdfsPatternByte(index, offset), where
    // index is the item's position in the list (for large files that never sit in memory).
    std::uint64_t generated_size = 0;
};

// One directory table as laid out: its folder ("" for the root), where it is, its bytes and
// the offset of each of its entries by name.
struct XdvdfsTable {
    std::string folder;
    std::uint32_t sector = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<std::pair<std::string, std::uint32_t>> entries;

    std::uint32_t EntryOffset(const std::string& name) const;
};

struct XdvdfsFileData {
    std::size_t item = 0;  // index into XdvdfsLayout::items
    std::uint32_t sector = 0;
    std::uint64_t size = 0;
};

struct XdvdfsLayout {
    std::vector<XdvdfsItem> items;
    std::vector<XdvdfsTable> tables;  // tables[0] is the root
    std::vector<XdvdfsFileData> files;
    std::uint64_t volume_size = 0;  // bytes from the volume's base to the end of the last data
    bool descriptor = true;

    XdvdfsTable& Table(const std::string& folder);
    // Edits of one entry, for broken trees.
    void SetEntryTarget(const std::string& folder, const std::string& name, std::uint32_t sector,
                        std::uint32_t size);
    void SetEntryChildren(const std::string& folder, const std::string& name, std::uint16_t first,
                          std::uint16_t second);
    std::uint32_t RootSector() const { return tables[0].sector; }
    std::uint32_t RootSize() const { return static_cast<std::uint32_t>(tables[0].bytes.size()); }
    // The file's data offset from the base.
    std::uint64_t FileOffset(const std::string& path) const;
};

struct XdvdfsLayoutOptions {
    // The first sector of the directory tables; 33 follows the descriptor at sector 32. Below
    // 33 no descriptor is written (compact images for fuzz seeds).
    std::uint32_t first_sector = 33;
    // Adds one filler entry (all 0xFF) to each table, reached from an entry's free child slot.
    bool filler = false;
};

// Folders named only as parents of other items are made too. Each table is a balanced tree of
// its entries sorted by name.
XdvdfsLayout LayoutXdvdfs(std::vector<XdvdfsItem> items, const XdvdfsLayoutOptions& options = {});

// The deterministic content of generated files.
inline std::uint8_t XdvdfsPatternByte(std::uint64_t index, std::uint64_t offset) {
    return static_cast<std::uint8_t>((offset * 131 + index * 7 + (offset >> 11)) & 0xFF);
}

// The volume as bytes from its base (small images only).
std::vector<std::uint8_t> XdvdfsVolumeBytes(const XdvdfsLayout& layout);

inline constexpr std::uint64_t kWholeDiscBase = 0x18300000;

// Writes the volume at `base` of a new file (a sparse file, so a whole-disc base costs no
// space), cut after `truncate_to` bytes when that is smaller. False when writing fails.
bool WriteXdvdfsImage(const std::wstring& path, const XdvdfsLayout& layout, std::uint64_t base = 0,
                      std::uint64_t truncate_to = std::numeric_limits<std::uint64_t>::max());

// The bytes a file of the layout should have after extraction.
std::vector<std::uint8_t> XdvdfsItemBytes(const XdvdfsLayout& layout, const std::string& path);
