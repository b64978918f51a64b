// The cost of the window's background: reading a 1920 by 1080 JPEG as art and composing it
// for a 900 by 600 client (cover scale, crop, shading, panels), against reading and decoding
// the same file through WIC alone. Medians over alternated runs; the last line is the ratio.
//   bench_art_background.exe [runs]        (default 15)
#include "art/canvas.h"
#include "art/cover_win.h"
#include "art/sources_win.h"
#include "art/wic_win.h"
#include "base/files.h"
#include "bench_timing.h"
#include "manifest/manifest.h"
#include "support/art_fixture.h"
#include "support/pe_fixture.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <vector>

namespace {

// A photograph-like picture: smooth gradients with some detail, so the JPEG is of a usual size.
std::vector<std::uint32_t> Picture(int width, int height) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t r = (x * 255 / width) ^ ((x * y) >> 9 & 15);
            const std::uint32_t g = (y * 255 / height) ^ ((x + y) >> 3 & 7);
            const std::uint32_t b = ((x + 2 * y) >> 3) & 255;
            pixels[static_cast<std::size_t>(y) * width + x] =
                0xFF000000u | (r & 255) << 16 | (g & 255) << 8 | b;
        }
    return pixels;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 15;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const Bytes jpeg = EncodeImage("jpeg", 1920, 1080, Picture(1920, 1080));
    if (jpeg.empty()) {
        std::fprintf(stderr, "bench_art_background: cannot encode the JPEG\n");
        return 1;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / L"corvane-bench-art";
    std::filesystem::create_directories(folder);
    const std::wstring path = (folder / L"background.jpg").wstring();
    WriteBinaryFile(path, jpeg);
    Manifest manifest;
    manifest.root = folder.wstring();

    const ArtRect navigation{10, 70, 170, 586};
    const ArtRect content{178, 70, 894, 586};
    std::vector<double> ours;
    std::vector<double> plain;
    for (int run = 0; run < runs; ++run) {
        double start = Now();
        ArtImage art;
        ArtImage canvas;
        if (LoadFirstArt(manifest, L"background.jpg", art)) {
            canvas = CoverCanvas(art, 900, 600);
            FinishCanvas(canvas, navigation, content, ArtImage{}, ArtRect{});
        }
        ours.push_back(Now() - start);
        if (canvas.width != 900) {
            std::fprintf(stderr, "bench_art_background: composing failed\n");
            return 1;
        }

        start = Now();
        std::vector<std::uint8_t> bytes;
        std::wstring error;
        ArtImage decoded;
        if (!ReadWholeFile(path, 1 << 24, bytes, error) || !DecodeWithWic(bytes, decoded))
            return 1;
        plain.push_back(Now() - start);
    }
    std::filesystem::remove_all(folder);
    const double ours_ms = Median(ours);
    const double plain_ms = Median(plain);
    std::printf("JPEG %zu bytes, 1920x1080, composed for a 900x600 client, %d runs\n", jpeg.size(), runs);
    std::printf("load and compose: %.2f ms (median)\n", ours_ms);
    std::printf("read and WIC decode alone: %.2f ms (median)\n", plain_ms);
    std::printf("%.2f\n", ours_ms / plain_ms);
    return 0;
}
