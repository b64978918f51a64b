#include "art/bzr2.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "art/dxt.h"
#include "base/byte_reader.h"

namespace {

constexpr std::size_t kTableStart = 20;
constexpr std::size_t kEntrySize = 28;
// DEFLATE never gives more than about 1032 bytes for one byte of input (a length-258 match
// in one or two bits); anything claiming more cannot be real data.
constexpr std::uint64_t kBestRatio = 1032;
constexpr std::size_t kChunk = 256 * 1024;

bool IsZlibHeader(std::span<const std::uint8_t> input, std::size_t at) {
    return at + 1 < input.size() && (input[at] & 0x0F) == 8 && (input[at] * 256u + input[at + 1]) % 31 == 0;
}

// The raw DEFLATE decoder for one stream, freed in every case.
class RawInflater {
public:
    RawInflater() { ready_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
    ~RawInflater() {
        if (ready_)
            inflateEnd(&stream_);
    }
    RawInflater(const RawInflater&) = delete;
    RawInflater& operator=(const RawInflater&) = delete;

    bool Ready() const { return ready_; }
    z_stream& Stream() { return stream_; }

private:
    z_stream stream_{};
    bool ready_ = false;
};

enum class StreamEnd { kEnough, kNextStream, kFailed };

// Inflates one stream whose DEFLATE data begins at `at`, appending to `out` (never past
// `limit` bytes). Earlier streams' output is the dictionary, so a distance may reach back
// into it as into one data space. On kNextStream, `at` is the byte after the stream's data.
StreamEnd InflateOne(std::span<const std::uint8_t> input, std::size_t& at, std::uint64_t needed,
                     std::size_t limit, std::vector<std::uint8_t>& out) {
    RawInflater inflater;
    if (!inflater.Ready())
        return StreamEnd::kFailed;
    z_stream& z = inflater.Stream();
    if (!out.empty()) {
        const std::size_t window = std::min<std::size_t>(out.size(), 32768);
        if (inflateSetDictionary(&z, out.data() + out.size() - window, static_cast<uInt>(window)) != Z_OK)
            return StreamEnd::kFailed;
    }
    const std::size_t available = input.size() - at;
    z.next_in = const_cast<Bytef*>(input.data() + at);
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(available, 0xFFFFFFFFu));
    std::size_t produced = out.size();
    for (;;) {
        if (produced == out.size()) {
            if (out.size() >= limit)
                return StreamEnd::kFailed;  // a block runs on past everything allowed
            out.resize(std::min(limit, out.size() + kChunk));
        }
        z.next_out = out.data() + produced;
        z.avail_out = static_cast<uInt>(out.size() - produced);
        const int result = inflate(&z, Z_BLOCK);
        produced = out.size() - z.avail_out;
        if (result == Z_STREAM_END) {
            out.resize(produced);
            if (produced >= needed)
                return StreamEnd::kEnough;
            at = static_cast<std::size_t>(z.next_in - input.data());
            return StreamEnd::kNextStream;
        }
        if (result == Z_BUF_ERROR && z.avail_out == 0)
            continue;  // only the output was full
        if (result != Z_OK) {
            out.resize(produced);
            return StreamEnd::kFailed;  // corrupt data, or the input ran out
        }
        // Bit 7 of data_type: inflate stopped right after a block's end-of-block code.
        if ((z.data_type & 128) && produced >= needed) {
            out.resize(produced);
            return StreamEnd::kEnough;
        }
        if (z.avail_in == 0 && z.avail_out != 0) {
            out.resize(produced);
            return StreamEnd::kFailed;
        }
    }
}

struct Bzr2Entry {
    std::uint32_t data_offset = 0;
    std::uint32_t data_size = 0;
    std::uint16_t type = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

// The first entry whose name is `name`; false when none is.
bool FindEntry(std::span<const std::uint8_t> package, std::size_t table_size, std::string_view name,
               Bzr2Entry& found) {
    const std::size_t names = kTableStart + table_size;
    for (std::size_t at = kTableStart; at + kEntrySize <= names; at += kEntrySize) {
        ByteReader entry(package.subspan(at, kEntrySize));
        entry.Skip(2);
        const std::size_t name_at = names + entry.U16BE();
        if (name_at >= package.size())
            continue;
        if (!RangeFits(name_at, name.size() + 1, package.size()) ||
            std::memcmp(package.data() + name_at, name.data(), name.size()) != 0 ||
            package[name_at + name.size()] != 0)
            continue;
        found.data_offset = entry.U32BE();
        entry.Skip(4);
        found.data_size = entry.U32BE();
        entry.Skip(4);
        found.type = entry.U16BE();
        entry.Skip(2);
        found.width = entry.U16BE();
        found.height = entry.U16BE();
        return entry.Ok();
    }
    return false;
}

}  // namespace

bool InflateStreams(std::span<const std::uint8_t> input, std::size_t start, std::uint64_t needed,
                    std::vector<std::uint8_t>& out) {
    out.clear();
    if (start >= input.size())
        return false;
    const std::uint64_t honest =
        std::min<std::uint64_t>(kMaxInflatedBytes, (input.size() - start) * kBestRatio);
    if (needed > honest)
        return false;
    const std::size_t limit = static_cast<std::size_t>(honest);
    std::size_t at = start;
    for (;;) {
        if (input.size() - at < 6 || !IsZlibHeader(input, at))
            return false;
        at += 2;  // the dictionary flag and window size are not looked at
        switch (InflateOne(input, at, needed, limit, out)) {
            case StreamEnd::kEnough:
                return true;
            case StreamEnd::kFailed:
                return false;
            case StreamEnd::kNextStream:
                if (input.size() - at < 4)
                    return false;
                at += 4;  // the Adler-32 checksum, skipped
                break;
        }
    }
}

bool ReadBzr2Entry(std::span<const std::uint8_t> package, std::string_view name, ArtImage& out) {
    if (package.size() < 10 || std::memcmp(package.data(), "BZR2", 4) != 0)
        return false;
    const std::size_t table_size = static_cast<std::size_t>(package[8]) << 8 | package[9];
    if (table_size == 0 || table_size % kEntrySize != 0 || kTableStart + table_size >= package.size())
        return false;
    Bzr2Entry entry;
    if (!FindEntry(package, table_size, name, entry))
        return false;
    if (entry.type != 1 && entry.type != 5 && entry.type != 9)
        return false;
    if (entry.width < 4 || entry.width > 4096 || entry.height < 4 || entry.height > 4096)
        return false;

    std::size_t at = kTableStart + table_size;
    while (at + 1 < package.size() &&
           !(package[at] == 0x78 && (package[at] * 256u + package[at + 1]) % 31 == 0))
        ++at;
    std::vector<std::uint8_t> data;
    const std::uint64_t needed = std::uint64_t{entry.data_offset} + entry.data_size;
    if (!InflateStreams(package, at, needed, data))
        return false;
    const DxtBlockKind kind = entry.type == 1 ? DxtBlockKind::k8Byte : DxtBlockKind::k16Byte;
    return DecodeTiledDxt(data, entry.data_offset, entry.width, entry.height, kind, out);
}
