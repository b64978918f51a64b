#include <windows.h>

#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "base/handles_win.h"
#include "support/xdvdfs_writer.h"

namespace {

constexpr std::uint64_t kSector = 2048;
constexpr std::uint64_t kDescriptorOffset = 0x10000;
constexpr std::size_t kFillerSize = 16;

std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::size_t EntrySize(const std::string& name) {
    return (14 + name.size() + 3) / 4 * 4;
}

std::uint64_t SectorsFor(std::uint64_t bytes) {
    return (bytes + kSector - 1) / kSector;
}

void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t ItemSize(const XdvdfsItem& item) {
    return item.data.empty() ? item.generated_size : item.data.size();
}

void FillItemBytes(const XdvdfsLayout& layout, std::size_t index, std::uint64_t from, std::uint8_t* out,
                   std::size_t count) {
    const XdvdfsItem& item = layout.items[index];
    if (!item.data.empty()) {
        std::memcpy(out, item.data.data() + from, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        out[i] = XdvdfsPatternByte(index, from + i);
}

std::vector<std::uint8_t> DescriptorBytes(const XdvdfsLayout& layout) {
    std::vector<std::uint8_t> sector(kSector);
    std::memcpy(sector.data(), "MICROSOFT*XBOX*MEDIA", 20);
    Put32(sector, 20, layout.RootSector());
    Put32(sector, 24, layout.RootSize());
    std::memcpy(sector.data() + 0x7EC, "MICROSOFT*XBOX*MEDIA", 20);
    return sector;
}

// The entries of one table in preorder of a balanced tree over the sorted names, so that the
// tree's root lands at offset 0 where the reader starts.
void PlaceBalanced(const std::vector<std::size_t>& sorted, std::size_t lo, std::size_t hi,
                   std::vector<std::size_t>& order, std::vector<std::pair<int, int>>& links) {
    if (lo >= hi)
        return;
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::size_t at = order.size();
    order.push_back(sorted[mid]);
    links.push_back({-1, -1});
    if (mid > lo) {
        links[at].first = static_cast<int>(order.size());
        PlaceBalanced(sorted, lo, mid, order, links);
    }
    if (mid + 1 < hi) {
        links[at].second = static_cast<int>(order.size());
        PlaceBalanced(sorted, mid + 1, hi, order, links);
    }
}

}  // namespace

std::uint32_t XdvdfsTable::EntryOffset(const std::string& name) const {
    for (const auto& [entry, offset] : entries)
        if (entry == name)
            return offset;
    return 0xFFFFFFFF;
}

XdvdfsTable& XdvdfsLayout::Table(const std::string& folder) {
    for (XdvdfsTable& table : tables)
        if (table.folder == folder)
            return table;
    return tables[0];
}

void XdvdfsLayout::SetEntryTarget(const std::string& folder, const std::string& name, std::uint32_t sector,
                                  std::uint32_t size) {
    XdvdfsTable& table = Table(folder);
    const std::uint32_t at = table.EntryOffset(name);
    Put32(table.bytes, at + 4, sector);
    Put32(table.bytes, at + 8, size);
}

void XdvdfsLayout::SetEntryChildren(const std::string& folder, const std::string& name, std::uint16_t first,
                                    std::uint16_t second) {
    XdvdfsTable& table = Table(folder);
    const std::uint32_t at = table.EntryOffset(name);
    Put16(table.bytes, at, first);
    Put16(table.bytes, at + 2, second);
}

std::uint64_t XdvdfsLayout::FileOffset(const std::string& path) const {
    for (const XdvdfsFileData& file : files)
        if (items[file.item].path == path)
            return std::uint64_t{file.sector} * kSector;
    return 0;
}

XdvdfsLayout LayoutXdvdfs(std::vector<XdvdfsItem> items, const XdvdfsLayoutOptions& options) {
    XdvdfsLayout layout;
    layout.descriptor = options.first_sector > 32;

    // Every parent folder is an item of its own.
    std::set<std::string> folders{""};
    for (const XdvdfsItem& item : items)
        if (item.folder)
            folders.insert(item.path);
    const std::size_t given = items.size();
    for (std::size_t i = 0; i < given; ++i) {
        for (std::string parent = ParentOf(items[i].path); !parent.empty(); parent = ParentOf(parent)) {
            if (folders.insert(parent).second)
                items.push_back({parent, true, {}, 0});
        }
    }
    layout.items = std::move(items);

    std::map<std::string, std::vector<std::size_t>> children;
    for (std::size_t i = 0; i < layout.items.size(); ++i)
        children[ParentOf(layout.items[i].path)].push_back(i);

    // Tables breadth first from the root, each folder's entries in preorder of a balanced tree.
    struct Pending {
        std::string folder;
        std::vector<std::size_t> order;
        std::vector<std::pair<int, int>> links;
        std::vector<std::uint32_t> offsets;
    };
    std::vector<Pending> pending;
    std::vector<std::string> queue{""};
    for (std::size_t q = 0; q < queue.size(); ++q) {
        Pending table{queue[q], {}, {}, {}};
        std::vector<std::size_t> sorted = children[queue[q]];
        std::sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
            return Upper(NameOf(layout.items[a].path)) < Upper(NameOf(layout.items[b].path));
        });
        PlaceBalanced(sorted, 0, sorted.size(), table.order, table.links);
        for (std::size_t index : sorted)
            if (layout.items[index].folder)
                queue.push_back(layout.items[index].path);
        pending.push_back(std::move(table));
    }

    std::uint64_t next_sector = options.first_sector;
    for (Pending& table : pending) {
        XdvdfsTable out;
        out.folder = table.folder;
        std::size_t size = 0;
        for (std::size_t index : table.order) {
            table.offsets.push_back(static_cast<std::uint32_t>(size));
            size += EntrySize(NameOf(layout.items[index].path));
        }
        if (options.filler && !table.order.empty())
            size += kFillerSize;
        out.bytes.assign(size, 0xFF);
        out.sector = size == 0 ? 0 : static_cast<std::uint32_t>(next_sector);
        next_sector += SectorsFor(size);
        layout.tables.push_back(std::move(out));
    }
    std::map<std::size_t, std::pair<std::uint32_t, std::uint64_t>> targets;  // item -> sector, size
    for (std::size_t i = 0; i < layout.items.size(); ++i) {
        if (layout.items[i].folder)
            continue;
        const std::uint64_t size = ItemSize(layout.items[i]);
        const std::uint32_t sector = size == 0 ? 0 : static_cast<std::uint32_t>(next_sector);
        next_sector += SectorsFor(size);
        layout.files.push_back({i, sector, size});
        targets[i] = {sector, size};
    }
    std::map<std::string, std::size_t> table_of;
    for (std::size_t t = 0; t < layout.tables.size(); ++t)
        table_of[layout.tables[t].folder] = t;
    layout.volume_size = next_sector * kSector;

    for (std::size_t t = 0; t < pending.size(); ++t) {
        Pending& table = pending[t];
        XdvdfsTable& out = layout.tables[t];
        bool filler_linked = !options.filler;
        for (std::size_t e = 0; e < table.order.size(); ++e) {
            const XdvdfsItem& item = layout.items[table.order[e]];
            const std::string name = NameOf(item.path);
            const std::uint32_t at = table.offsets[e];
            std::uint16_t first = table.links[e].first < 0 ? 0 : table.offsets[table.links[e].first] / 4;
            const std::uint16_t second =
                table.links[e].second < 0 ? 0 : table.offsets[table.links[e].second] / 4;
            if (!filler_linked && first == 0) {
                first = static_cast<std::uint16_t>((out.bytes.size() - kFillerSize) / 4);
                filler_linked = true;
            }
            std::uint32_t sector = 0;
            std::uint64_t size = 0;
            if (item.folder) {
                const XdvdfsTable& sub = layout.tables[table_of[item.path]];
                sector = sub.sector;
                size = sub.bytes.size();
            } else {
                sector = targets[table.order[e]].first;
                size = targets[table.order[e]].second;
            }
            std::fill(out.bytes.begin() + at, out.bytes.begin() + at + EntrySize(name), 0);
            Put16(out.bytes, at, first);
            Put16(out.bytes, at + 2, second);
            Put32(out.bytes, at + 4, sector);
            Put32(out.bytes, at + 8, static_cast<std::uint32_t>(size));
            out.bytes[at + 12] = item.folder ? 0x10 : 0x80;
            out.bytes[at + 13] = static_cast<std::uint8_t>(name.size());
            std::memcpy(out.bytes.data() + at + 14, name.data(), name.size());
            out.entries.push_back({name, at});
        }
    }
    return layout;
}

std::vector<std::uint8_t> XdvdfsVolumeBytes(const XdvdfsLayout& layout) {
    std::uint64_t size = layout.volume_size;
    if (layout.descriptor)
        size = std::max(size, kDescriptorOffset + kSector);
    std::vector<std::uint8_t> bytes(size);
    if (layout.descriptor) {
        const std::vector<std::uint8_t> descriptor = DescriptorBytes(layout);
        std::copy(descriptor.begin(), descriptor.end(), bytes.begin() + kDescriptorOffset);
    }
    for (const XdvdfsTable& table : layout.tables)
        std::copy(table.bytes.begin(), table.bytes.end(),
                  bytes.begin() + std::uint64_t{table.sector} * kSector);
    for (const XdvdfsFileData& file : layout.files)
        FillItemBytes(layout, file.item, 0, bytes.data() + std::uint64_t{file.sector} * kSector, file.size);
    return bytes;
}

bool WriteXdvdfsImage(const std::wstring& path, const XdvdfsLayout& layout, std::uint64_t base,
                      std::uint64_t truncate_to) {
    OwnedHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return false;
    DWORD returned = 0;
    DeviceIoControl(file.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);

    std::uint64_t end = 0;
    auto write = [&](std::uint64_t at, const std::uint8_t* bytes, std::uint64_t count) {
        if (at >= truncate_to)
            return true;
        count = std::min(count, truncate_to - at);
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(at);
        if (!SetFilePointerEx(file.Get(), position, nullptr, FILE_BEGIN))
            return false;
        DWORD written = 0;
        if (!WriteFile(file.Get(), bytes, static_cast<DWORD>(count), &written, nullptr) || written != count)
            return false;
        end = std::max(end, at + count);
        return true;
    };

    bool ok = true;
    if (layout.descriptor) {
        const std::vector<std::uint8_t> descriptor = DescriptorBytes(layout);
        ok = write(base + kDescriptorOffset, descriptor.data(), descriptor.size());
    }
    for (const XdvdfsTable& table : layout.tables)
        ok =
            ok && write(base + std::uint64_t{table.sector} * kSector, table.bytes.data(), table.bytes.size());
    std::vector<std::uint8_t> chunk(4 << 20);
    for (const XdvdfsFileData& file_data : layout.files) {
        for (std::uint64_t p = 0; ok && p < file_data.size; p += chunk.size()) {
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), file_data.size - p));
            FillItemBytes(layout, file_data.item, p, chunk.data(), n);
            ok = write(base + std::uint64_t{file_data.sector} * kSector + p, chunk.data(), n);
        }
    }
    // A truncation point past the written data still makes the file that long.
    const std::uint64_t length = truncate_to == std::numeric_limits<std::uint64_t>::max() ? end : truncate_to;
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(length);
    ok = ok && SetFilePointerEx(file.Get(), position, nullptr, FILE_BEGIN) && SetEndOfFile(file.Get());
    return ok;
}

std::vector<std::uint8_t> XdvdfsItemBytes(const XdvdfsLayout& layout, const std::string& path) {
    for (std::size_t i = 0; i < layout.items.size(); ++i) {
        if (layout.items[i].path != path)
            continue;
        std::vector<std::uint8_t> bytes(ItemSize(layout.items[i]));
        FillItemBytes(layout, i, 0, bytes.data(), bytes.size());
        return bytes;
    }
    return {};
}
