#pragma once
// Reading the directory tree of an XDVDFS volume (the Xbox disc file system). Pure C++ over a
// small byte source, with no Windows header: the launcher reads a disc image file through it
// (xdvdfs_win.cpp), tests and the fuzz target read memory.
//
// All integers on disc are little-endian; a sector is 2048 bytes and every sector number
// counts from the volume's start (the base).

#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

inline constexpr std::uint64_t kXdvdfsSectorSize = 2048;
// The volume descriptor sits at base + this offset (sector 32 of the volume).
inline constexpr std::uint64_t kXdvdfsDescriptorOffset = 0x10000;
inline constexpr char kXdvdfsSignature[] = "MICROSOFT*XBOX*MEDIA";  // 20 bytes, no terminator on disc
// Where the file system starts: alone (0), or inside a whole-disc image (the other three).
inline constexpr std::uint64_t kXdvdfsCandidateBases[] = {0, 0x18300000, 0xFD90000, 0x2080000};
inline constexpr std::uint32_t kXdvdfsMaxDepth = 32;
inline constexpr std::uint32_t kXdvdfsMaxTableSize = 0x4000000;  // 64 MiB

// Bytes at an absolute offset of the image. True only when all of `out` was filled.
class ImageSource {
public:
    virtual ~ImageSource() = default;
    virtual bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

// An image held in memory (tests, fuzzing).
class MemoryImage : public ImageSource {
public:
    explicit MemoryImage(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

private:
    std::span<const std::uint8_t> bytes_;
};

// One item to create, in creation order: a folder always comes before anything inside it.
struct DiscEntry {
    std::wstring path;         // relative to the game folder, components joined with "\"
    std::uint64_t offset = 0;  // absolute offset of the file's data in the image; 0 for a folder
    std::uint64_t size = 0;    // the file's size in bytes; 0 for a folder
    bool folder = false;
};

struct XdvdfsVolume {
    std::uint64_t base = 0;
    std::uint32_t root_sector = 0;
    std::uint32_t root_size = 0;
};

// The first candidate base whose descriptor sector reads in full and starts with the signature.
bool FindXdvdfsVolume(ImageSource& image, XdvdfsVolume& volume);

// The directory tables already read in one walk, by sector. A table met a second time (two
// entries naming one table, or a folder naming its own ancestor) is a corrupt tree: without
// this a few bytes of image could make the walk read the same tables for hours.
using XdvdfsTablesSeen = std::unordered_set<std::uint32_t>;

// Appends the entries of the directory table at `sector` (of `size` bytes) and, depth first,
// of every folder below it. `relative_path` is the table's folder ("" for the root). False
// with `message` set when the tree is corrupt, a table cannot be read or a name is unusable.
bool ReadXdvdfsDirectory(ImageSource& image, std::uint64_t base, std::uint32_t sector, std::uint32_t size,
                         const std::wstring& relative_path, std::vector<DiscEntry>& entries,
                         std::uint32_t depth, std::wstring& message, XdvdfsTablesSeen& tables_seen);

// The whole tree of a volume, from its root.
bool ReadXdvdfsTree(ImageSource& image, const XdvdfsVolume& volume, std::vector<DiscEntry>& entries,
                    std::wstring& message);

// The byte count in units of 2^30, as "%.1f GB".
std::wstring FormatGigabytes(std::uint64_t bytes);

// A name the launcher refuses to create, because Windows cannot hold it or would change it:
// empty, ending in a dot or a blank (so "." and ".." too), holding \ / : * ? " < > | or a
// character below 32, or a device name (CON, NUL, COM1, LPT1.txt, ...).
bool IsUnusableDiscName(const std::wstring& name);

// The name with its letter case folded the way the file system compares names (for the
// characters 0 to 255 a disc name holds): two names are one file when these are equal.
std::wstring FoldDiscName(std::wstring name);
