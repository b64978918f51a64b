/*
 * Builds test art in memory: texture blocks, container packages, zlib streams and encoded
 * pictures, each returned as a byte vector. The container builders rest on PutLE and PutBE, which
 * grow a buffer to the last byte written and leave zeros in between, so headers are laid out by
 * offset and payloads appended behind them. Output of the block builders can be wrapped by
 * Xpr0Texture or spread by TiledTextureFromBlocks, which swaps words itself. EncodeImage instead
 * goes through WIC and reports failure as an empty vector.
 */
#include <windows.h>

#include <shlwapi.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "art/dxt.h"
#include "support/art_fixture.h"

// Fields may be written in any order, since growth is zero-filled and never shrinks the buffer.
// Bits above the field are dropped, and size must not exceed 8, the width of value. Storing 0x1234
// at offset 2 with size 2 in an empty buffer gives 00 00 34 12.
void PutLE(Bytes& bytes, std::size_t at, std::uint64_t value, int size) {
    if (bytes.size() < at + size)
        bytes.resize(at + size);
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Grows like PutLE but starts from the field's highest byte: 0x1234 with size 4 becomes 00 00 12
// 34.
void PutBE(Bytes& bytes, std::size_t at, std::uint64_t value, int size) {
    if (bytes.size() < at + size)
        bytes.resize(at + size);
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * (size - 1 - i)));
}

// The two arguments must be different vectors, because insert may not take its range from the
// vector it changes.
void Append(Bytes& bytes, const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

Bytes Dxt1Block(std::uint16_t c0, std::uint16_t c1, std::uint32_t indices) {
    Bytes block;
    PutLE(block, 0, c0, 2);
    PutLE(block, 2, c1, 2);
    PutLE(block, 4, indices, 4);
    return block;
}

Bytes AlphaBlock(std::uint8_t a0, std::uint8_t a1, std::uint64_t alpha_indices, std::uint16_t c0,
                 std::uint16_t c1, std::uint32_t indices) {
    Bytes block{a0, a1};
    // Six bytes hold 48 bits, so the top 16 bits of alpha_indices are lost and the colour block
    // lands at offset 8.
    PutLE(block, 2, alpha_indices, 6);
    Append(block, Dxt1Block(c0, c1, indices));
    return block;
}

// Works on its own copy. An odd last byte stays in place: 1 2 3 becomes 2 1 3.
Bytes SwapWords(Bytes bytes) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

// Channels are not masked, so a value beyond its range spills into the next channel. Rgb565(1, 2,
// 3) is 0x0800 | 0x0040 | 0x0003 = 0x0843.
std::uint16_t Rgb565(int r, int g, int b) {
    return static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
}

Bytes Xpr0Texture(std::uint32_t format_code, int log2_width, int log2_height, const Bytes& blocks) {
    Bytes bytes{'X', 'P', 'R', '0'};
    PutLE(bytes, 4, 28 + blocks.size(), 4);  // total size (not read)
    PutLE(bytes, 8, 12, 4);                  // header size
    PutLE(bytes, 16, 16, 4);                 // texture data from the end of the header: offset 28
    // Each log2 size has a 4-bit slot, so 15 is the largest that keeps width out of height. Code
    // 0x0C with both sizes 7 (128 by 128) gives 0x07700C00.
    const std::uint32_t format =
        (format_code << 8) | (std::uint32_t(log2_width) << 20) | (std::uint32_t(log2_height) << 24);
    // This store ends at byte 28 and so fixes the buffer length there, which is what makes Append
    // place the blocks at the offset promised above.
    PutLE(bytes, 24, format, 4);
    Append(bytes, blocks);
    return bytes;
}

// Lays out the names first and the section data second, remembering each name's offset so that the
// 56-byte headers can be filled once the data offsets are known.
Bytes BuildXbe(const std::vector<XbeSection>& sections) {
    constexpr std::uint32_t kBase = 0x10000;
    constexpr std::size_t kTable = 0x200;
    Bytes xbe{'X', 'B', 'E', 'H'};
    PutLE(xbe, 0x104, kBase, 4);
    PutLE(xbe, 0x11C, sections.size(), 4);
    PutLE(xbe, 0x120, kBase + kTable, 4);
    // Names begin right behind the table: with two sections at 0x200 + 112 = 0x270.
    std::size_t names = kTable + 56 * sections.size();
    std::vector<std::size_t> name_at;
    for (const XbeSection& s : sections) {
        Bytes name = s.exact_name_bytes;
        if (name.empty()) {
            name.assign(s.name.begin(), s.name.end());
            name.push_back(0);
        }
        name_at.push_back(names);
        // Reserves the zeroed section table on the first pass; later passes find the size already
        // equal to names.
        xbe.resize(names);
        Append(xbe, name);
        names = xbe.size();
    }
    // Only the first section's data is rounded up to 16 bytes; the following ones are packed
    // directly behind it.
    std::size_t data = (xbe.size() + 15) / 16 * 16;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::size_t header = kTable + 56 * i;
        xbe.resize(data);
        PutLE(xbe, header + 12, data, 4);
        PutLE(xbe, header + 16, sections[i].bytes.size(), 4);
        // The name field holds an address, base included, while the data field above holds a plain
        // file offset.
        PutLE(xbe, header + 20, kBase + name_at[i], 4);
        Append(xbe, sections[i].bytes);
        data = xbe.size();
    }
    return xbe;
}

std::uint64_t StfsFixtureOffset(std::uint32_t block, const StfsOptions& options) {
    const std::uint64_t b = block;
    const int s = options.shift;
    // Skips the tables interleaved with the data: one per 170 blocks, a second level per 28900 and
    // a top one, each taking 1 << shift blocks. With shift 1, block 169 maps to 171 but block 170
    // to 170 + 4 + 2 = 176.
    std::uint64_t c = b + (((b + 170) / 170) << s);
    if (b >= 170)
        c += ((b + 28900) / 28900) << s;
    if (b >= 28900)
        c += std::uint64_t{1} << s;
    // Rounds the header up to a whole block: 0xA000 stays, 0xA001 becomes 0xB000. With the
    // defaults, block 0 then lies at 0xA000 + 2 * 4096 = 0xC000.
    const std::uint64_t data_start = (options.header_size + 4095ull) / 4096 * 4096;
    return c * 4096 + data_start;
}

// Two passes: the first assigns block ranges and fills the file table, the second copies the data
// there. The table blocks skipped by StfsFixtureOffset receive no hashes.
Bytes BuildStfs(const std::vector<StfsMember>& members, const StfsOptions& options) {
    Bytes package(options.magic.begin(), options.magic.end());
    package.resize(0x400);
    PutBE(package, 0x340, options.header_size, 4);
    package[0x37B] = options.shift == 0 ? 1 : 0;
    PutLE(package, 0x37C, options.table_count_override >= 0 ? options.table_count_override : 1, 2);
    PutLE(package, 0x37E, 0, 3);  // the file table is block 0

    // One block of 64-byte entries has room for 64 members, which is the limit for callers.
    Bytes table(4096, 0);
    std::uint32_t next_block = 1;
    std::vector<std::uint32_t> first_blocks;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const StfsMember& m = members[i];
        const std::size_t at = 64 * i;
        std::memcpy(table.data() + at, m.name.data(), std::min<std::size_t>(m.name.size(), 40));
        // Rounds up, so 5000 bytes take 2 blocks. An empty member takes none and shares its start
        // block with the next member.
        const std::uint32_t blocks = static_cast<std::uint32_t>((m.data.size() + 4095) / 4096);
        // The low six bits carry the name length and the top two the flags: a consecutive file
        // with a 5-letter name gives 0x45. The consecutive flag changes only this bit, as the data
        // is laid out in sequence either way.
        table[at + 40] = static_cast<std::uint8_t>((m.name.size() & 0x3F) | (m.consecutive ? 0x40 : 0) |
                                                   (m.folder ? 0x80 : 0));
        PutLE(table, at + 41, blocks, 3);
        PutLE(table, at + 44, blocks, 3);
        PutLE(table, at + 47, next_block, 3);
        PutBE(table, at + 52, m.data.size(), 4);
        first_blocks.push_back(next_block);
        next_block += blocks;
    }
    // Grows the package only to the end of the bytes given, so a short last block is not padded to
    // 4096.
    auto put_block = [&](std::uint32_t block, const std::uint8_t* bytes, std::size_t length) {
        const std::uint64_t at = StfsFixtureOffset(block, options);
        if (package.size() < at + length)
            package.resize(at + length);
        std::memcpy(package.data() + at, bytes, length);
    };
    put_block(0, table.data(), table.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        const Bytes& data = members[i].data;
        for (std::size_t done = 0; done < data.size(); done += 4096)
            put_block(first_blocks[i] + static_cast<std::uint32_t>(done / 4096), data.data() + done,
                      std::min<std::size_t>(4096, data.size() - done));
    }
    return package;
}

Bytes BuildBzr2(const std::vector<Bzr2TableEntry>& entries, const Bytes& compressed, std::size_t gap) {
    Bytes package{'B', 'Z', 'R', '2'};
    const std::size_t table_size = 28 * entries.size();
    // The table size has 16 bits, which limits a package to 2340 entries of 28 bytes.
    PutBE(package, 8, table_size, 2);
    package.resize(20 + table_size);
    Bytes names;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Bzr2TableEntry& e = entries[i];
        const std::size_t at = 20 + 28 * i;
        // Name offsets count from the start of the name area, not the file: after a 5-letter name
        // and its NUL the next one is 6. Data offsets and sizes are stored as given, unchecked
        // against the payload.
        PutBE(package, at + 2, names.size(), 2);
        PutBE(package, at + 4, e.data_offset, 4);
        PutBE(package, at + 12, e.data_size, 4);
        PutBE(package, at + 20, e.type, 2);
        PutBE(package, at + 24, e.width, 2);
        PutBE(package, at + 26, e.height, 2);
        names.insert(names.end(), e.name.begin(), e.name.end());
        names.push_back(0);
    }
    Append(package, names);
    package.resize(package.size() + gap, 0);
    Append(package, compressed);
    return package;
}

Bytes ZlibStream(const Bytes& data) {
    // compressBound gives the worst case; compress2 then replaces length with the real size, to
    // which the buffer is cut.
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    Bytes out(length);
    if (compress2(out.data(), &length, data.data(), static_cast<uLong>(data.size()), 9) != Z_OK)
        return {};
    out.resize(length);
    return out;
}

Bytes StreamedPng(int width, int height, bool alpha) {
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length field counts the data alone, while the CRC covers the type and the data, hence
    // the joined body.
    auto chunk = [&](const char* type, const Bytes& data) {
        Bytes body(type, type + 4);
        Append(body, data);
        const std::size_t at = png.size();
        PutBE(png, at, data.size(), 4);
        Append(png, body);
        PutBE(png, png.size(), crc32(0, body.data(), static_cast<uInt>(body.size())), 4);
    };
    Bytes header;
    PutBE(header, 0, static_cast<std::uint32_t>(width), 4);
    PutBE(header, 4, static_cast<std::uint32_t>(height), 4);
    // 8 bits, RGB or RGBA, deflate, filter 0, no interlace.
    Append(header, Bytes{8, static_cast<std::uint8_t>(alpha ? 6 : 2), 0, 0, 0});
    chunk("IHDR", header);
    z_stream z{};
    deflateInit(&z, 6);
    Bytes compressed;
    const int channels = alpha ? 4 : 3;
    // The 0xFF fill supplies the alpha bytes, since the pixel loop below writes just three
    // channels.
    Bytes row(1 + channels * static_cast<std::size_t>(width), 0xFF);
    row[0] = 0;
    Bytes out(1 << 16);
    // A completely filled output buffer means deflate may hold more, so it is called again. Once
    // space is left over, the row has been consumed and may be overwritten.
    auto pump = [&](int flush) {
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            compressed.insert(compressed.end(), out.begin(), out.end() - z.avail_out);
        } while (z.avail_out == 0);
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            row[1 + channels * x] = static_cast<std::uint8_t>(x >> 6);
            row[2 + channels * x] = static_cast<std::uint8_t>(y >> 3);
            row[3 + channels * x] = static_cast<std::uint8_t>((x >> 12) ^ (y >> 9));
        }
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        pump(Z_NO_FLUSH);
    }
    pump(Z_FINISH);
    deflateEnd(&z);
    chunk("IDAT", compressed);
    chunk("IEND", {});
    return png;
}

Bytes ZlibStoredBlockStart(const Bytes& data) {
    Bytes out{0x78, 0x01, 0x00};  // header; then BFINAL 0, BTYPE 00, padded to the byte
    PutLE(out, 3, data.size(), 2);
    // A stored block repeats its length inverted; 5 bytes give 05 00 FA FF. Both fields have 16
    // bits, so data may be at most 65535 bytes.
    PutLE(out, 5, ~data.size() & 0xFFFF, 2);
    Append(out, data);
    return out;
}

// Needs one block for each 4 by 4 cell, partial cells included (width 5 makes 2 across), and each
// block must hold at least 8 or 16 bytes.
Bytes TiledTextureFromBlocks(int width, int height, bool sixteen,
                             const std::vector<Bytes>& blocks_row_by_row) {
    const std::uint32_t across = (width + 3) / 4;
    const std::uint32_t down = (height + 3) / 4;
    const DxtBlockKind kind = sixteen ? DxtBlockKind::k16Byte : DxtBlockKind::k8Byte;
    const std::size_t size = sixteen ? 16 : 8;
    Bytes data;
    for (std::uint32_t y = 0; y < down; ++y) {
        for (std::uint32_t x = 0; x < across; ++x) {
            // Tiled indices need not rise in step with x and y, so the buffer grows to the highest
            // one seen and unvisited slots stay zero.
            const std::size_t at = TiledBlockIndex(x, y, across, kind) * size;
            if (data.size() < at + size)
                data.resize(at + size);
            const Bytes swapped = SwapWords(blocks_row_by_row[y * across + x]);
            std::memcpy(data.data() + at, swapped.data(), size);
        }
    }
    return data;
}

namespace {

// Owns one COM reference and releases it on every return path. Out parameters write straight into
// p, so it must still be null then.
template <typename T>
struct Com {
    T* p = nullptr;
    ~Com() {
        if (p)
            p->Release();
    }
    T* operator->() const { return p; }
};

const GUID* ContainerOf(const std::string& name) {
    if (name == "png")
        return &GUID_ContainerFormatPng;
    if (name == "jpeg")
        return &GUID_ContainerFormatJpeg;
    if (name == "bmp")
        return &GUID_ContainerFormatBmp;
    if (name == "gif")
        return &GUID_ContainerFormatGif;
    if (name == "tiff")
        return &GUID_ContainerFormatTiff;
    return nullptr;
}

}  // namespace

// The calling thread must have initialised COM, otherwise creating the factory fails and the
// result is empty.
Bytes EncodeImage(const std::string& container, int width, int height,
                  const std::vector<std::uint32_t>& pixels) {
    const GUID* format = ContainerOf(container);
    Com<IWICImagingFactory> factory;
    if (!format || FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IWICImagingFactory, reinterpret_cast<void**>(&factory.p))))
        return {};
    Com<IStream> stream;
    stream.p = SHCreateMemStream(nullptr, 0);
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
    Com<IPropertyBag2> options;
    if (!stream.p || FAILED(factory->CreateEncoder(*format, nullptr, &encoder.p)) ||
        FAILED(encoder->Initialize(stream.p, WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(&frame.p, &options.p)) || FAILED(frame->Initialize(options.p)) ||
        FAILED(frame->SetSize(width, height)))
        return {};
    // Give WIC 32-bit BGRA and let the frame convert to what the container stores.
    Com<IWICBitmap> bitmap;
    // A 0xAARRGGBB value lies in little-endian memory as B, G, R, A, which is why the pixels can
    // be passed without reordering.
    if (FAILED(factory->CreateBitmapFromMemory(
            width, height, GUID_WICPixelFormat32bppBGRA, 4 * width, static_cast<UINT>(pixels.size() * 4),
            reinterpret_cast<BYTE*>(const_cast<std::uint32_t*>(pixels.data())), &bitmap.p)))
        return {};
    // SetPixelFormat writes back the format the encoder will really take, so wanted must be
    // compared again before choosing a source.
    WICPixelFormatGUID wanted = GUID_WICPixelFormat32bppBGRA;
    if (FAILED(frame->SetPixelFormat(&wanted)))
        return {};
    Com<IWICFormatConverter> converter;
    IWICBitmapSource* source = bitmap.p;
    if (!IsEqualGUID(wanted, GUID_WICPixelFormat32bppBGRA)) {
        if (FAILED(factory->CreateFormatConverter(&converter.p)) ||
            FAILED(converter->Initialize(bitmap.p, wanted, WICBitmapDitherTypeNone, nullptr, 0.0,
                                         WICBitmapPaletteTypeMedianCut)))
            return {};
        source = converter.p;
    }
    // The frame has to be committed before the encoder, and both before the stream holds the
    // complete file.
    if (FAILED(frame->WriteSource(source, nullptr)) || FAILED(frame->Commit()) || FAILED(encoder->Commit()))
        return {};
    STATSTG stat{};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)))
        return {};
    Bytes out(static_cast<std::size_t>(stat.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    ULONG read = 0;
    // Writing has moved the stream position, so it is rewound before reading.
    if (FAILED(stream->Seek(zero, STREAM_SEEK_SET, nullptr)) ||
        FAILED(stream->Read(out.data(), static_cast<ULONG>(out.size()), &read)) || read != out.size())
        return {};
    return out;
}

// Multipliers 3 and 5 are odd, so no colour repeats within a 256 by 256 area. Pixel (2, 3) is
// 0xFF060F05.
std::vector<std::uint32_t> RampPixels(int width, int height) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] =
                0xFF000000u | ((x * 3 & 255u) << 16) | ((y * 5 & 255u) << 8) | ((x + y) & 255u);
    return pixels;
}
