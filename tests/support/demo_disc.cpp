/*
 * Turns a picture and a folder of files into a small Xbox disc image. The picture is decoded with
 * WIC, compressed to DXT1 blocks and packed as a texture section into a generated XBE. That XBE
 * heads the item list, the folder's entries follow, and the whole list is laid out and written as
 * an XDVDFS image. A step that fails ends the build, and the callers pass the failure up. Staging
 * copies the project and two built programs first and writes the image last.
 */
#include "support/demo_disc.h"

#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "art/wic_win.h"
#include "base/files.h"
#include "base/utf8_win.h"
#include "support/art_fixture.h"
#include "support/test_paths.h"
#include "support/xdvdfs_writer.h"

namespace {

// The demo's files are small; anything this large is not one of them.
constexpr std::size_t kMaxDiscFileBytes = 64u << 20;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb FromPixel(std::uint32_t pixel) {
    return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
            static_cast<int>(pixel & 0xFF)};
}

// Scales by integer division, which rounds down: red 128 becomes 128 * 31 / 255 = 15, and 255
// becomes exactly 31.
std::uint16_t To565(const Rgb& c) {
    return Rgb565(c.r * 31 / 255, c.g * 63 / 255, c.b * 31 / 255);
}

// The colour a decoder gives back for a 5:6:5 value.
Rgb From565(std::uint16_t value) {
    // Full scale survives the round trip (31 * 255 / 31 = 255), while the 15 that came from 128
    // returns as 123.
    return {((value >> 11) & 31) * 255 / 31, ((value >> 5) & 63) * 255 / 63, (value & 31) * 255 / 31};
}

// Squared distance is enough, because the results are only compared with each other.
int Distance(const Rgb& a, const Rgb& b) {
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// The weights add up to 1000 and are never divided out, since only the order of two results
// matters.
int Brightness(const Rgb& c) {
    return c.r * 299 + c.g * 587 + c.b * 114;
}

std::vector<std::uint8_t> EncodeBlock(const std::array<Rgb, 16>& tile) {
    const auto [dark, bright] = std::minmax_element(
        tile.begin(), tile.end(), [](const Rgb& a, const Rgb& b) { return Brightness(a) < Brightness(b); });
    std::uint16_t c0 = To565(*bright);
    std::uint16_t c1 = To565(*dark);
    // DXT1 has four opaque colours only while colour 0 is numerically greater. Brightness does not
    // ensure that: pure green (0x07E0) is brighter than pure red (0xF800) but the smaller number,
    // so this pair is swapped.
    if (c0 < c1)
        std::swap(c0, c1);
    if (c0 == c1)  // one colour: index 0 everywhere (c0 > c1 is false, but colour 0 is c0)
        return Dxt1Block(c0, c1, 0);
    // Measures against the rounded end colours, the ones a decoder will use, not the original
    // pixels.
    const Rgb e0 = From565(c0), e1 = From565(c1);
    const std::array<Rgb, 4> palette = {
        e0, e1, Rgb{(2 * e0.r + e1.r) / 3, (2 * e0.g + e1.g) / 3, (2 * e0.b + e1.b) / 3},
        Rgb{(e0.r + 2 * e1.r) / 3, (e0.g + 2 * e1.g) / 3, (e0.b + 2 * e1.b) / 3}};
    std::uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        // The comparison is strict, so a tie keeps the lower index.
        int best = 0;
        for (int k = 1; k < 4; ++k)
            if (Distance(tile[i], palette[k]) < Distance(tile[i], palette[best]))
                best = k;
        // Two bits per pixel, pixel 0 lowest: index 3 for pixel 5 sets bits 10 and 11.
        indices |= static_cast<std::uint32_t>(best) << (2 * i);
    }
    return Dxt1Block(c0, c1, indices);
}

// The exponent of an exact power of two, otherwise -1: 256 gives 8, while 100 stops at 7 because
// 128 is not 100, and gives -1.
int Log2(int side) {
    int log = 0;
    while ((1 << log) < side)
        ++log;
    return (1 << log) == side ? log : -1;
}

// Balanced CoInitializeEx for a caller that may or may not have COM already.
struct ComScope {
    HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~ComScope() {
        // S_FALSE (COM was already initialised here) also counts as success and needs its own
        // CoUninitialize; a failed call must not be balanced.
        if (SUCCEEDED(result))
            CoUninitialize();
    }
};

}  // namespace

std::vector<std::uint8_t> EncodeDxt1(int width, int height, const std::vector<std::uint32_t>& pixels) {
    std::vector<std::uint8_t> blocks;
    // Only whole 4x4 tiles are encoded: a width of 10 gives two blocks per row and leaves out the
    // last two columns.
    for (int y = 0; y + 4 <= height; y += 4) {
        for (int x = 0; x + 4 <= width; x += 4) {
            std::array<Rgb, 16> tile;
            for (int i = 0; i < 16; ++i)
                tile[i] = FromPixel(pixels[static_cast<std::size_t>(y + i / 4) * width + x + i % 4]);
            Append(blocks, EncodeBlock(tile));
        }
    }
    return blocks;
}

bool BuildDemoXbe(const std::wstring& title_image, std::vector<std::uint8_t>& xbe, std::wstring& error) {
    std::vector<std::uint8_t> file;
    if (!ReadWholeFile(title_image, kMaxDiscFileBytes, file, error))
        return false;
    ComScope com;
    ArtImage picture;
    if (!DecodeWithWic(file, picture)) {
        error = L"Not a picture: " + title_image;
        return false;
    }
    const int log_width = Log2(picture.width), log_height = Log2(picture.height);
    // Log2's -1 for other sizes fails the same lower bound.
    if (log_width < 2 || log_height < 2 || log_width > 10 || log_height > 10) {
        error = L"The title image's sides must be powers of two from 4 to 1024: " + title_image;
        return false;
    }
    // Opaque pictures only: premultiplied and straight colours are the same then.
    const std::string code = "Lanternfall stand-in code: the launcher demo builds its game from this disc.";
    xbe = BuildXbe(
        {{".text", Bytes(code.begin(), code.end()), {}},
         {"$$XTIMAGE",
          Xpr0Texture(0x0C, log_width, log_height, EncodeDxt1(picture.width, picture.height, picture.pixels)),
          {}}});
    return true;
}

bool WriteDemoDisc(const std::wstring& disc_folder, const std::wstring& title_image, const std::wstring& iso,
                   std::wstring& error) {
    XdvdfsItem xbe_item;
    xbe_item.path = "default.xbe";
    if (!BuildDemoXbe(title_image, xbe_item.data, error))
        return false;
    std::vector<XdvdfsItem> items{xbe_item};
    std::error_code failure;
    const std::filesystem::path root(disc_folder);
    // An error also ends the loop, so `failure` is checked again below to tell it from a complete
    // listing.
    for (auto it = std::filesystem::recursive_directory_iterator(root, failure);
         !failure && it != std::filesystem::recursive_directory_iterator(); it.increment(failure)) {
        XdvdfsItem item;
        item.path = ToUtf8(it->path().lexically_relative(root).generic_wstring());
        item.folder = it->is_directory();
        if (!item.folder && !ReadWholeFile(it->path().wstring(), kMaxDiscFileBytes, item.data, error))
            return false;
        items.push_back(std::move(item));
    }
    if (failure) {
        error = L"Could not list " + disc_folder;
        return false;
    }
    // The order of a folder listing is the file system's; the layout sorts names itself.
    if (!WriteXdvdfsImage(iso, LayoutXdvdfs(std::move(items)))) {
        error = L"Could not write " + iso;
        return false;
    }
    return true;
}

std::wstring StageDemoProject(const std::wstring& folder, std::wstring& error) {
    std::error_code failure;
    std::filesystem::copy(
        std::filesystem::path(SourcePath(L"examples/demo")), std::filesystem::path(folder),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
        failure);
    // Checks before each copy, because a later success would clear the error code and hide an
    // earlier failure.
    for (const wchar_t* program : {L"demo-game.exe", L"demo-game-gui.exe"}) {
        if (failure)
            break;
        std::filesystem::copy_file(std::filesystem::path(BuiltProgram(program)),
                                   std::filesystem::path(folder) / L"tools" / program,
                                   std::filesystem::copy_options::overwrite_existing, failure);
    }
    if (failure) {
        error = L"Could not copy the demo project into " + folder;
        return L"";
    }
    if (!WriteDemoDisc(SourcePath(L"examples/demo/disc"), SourcePath(L"examples/demo/art/title.png"),
                       folder + L"\\lanternfall.iso", error))
        return L"";
    return folder + L"\\launcher.ini";
}
