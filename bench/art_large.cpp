// The memory a very large background picture costs: a 16384 by 16384 RGBA PNG (the largest the art
// readers take, in a file well under 16 MiB) read as the background, and as background and
// logo, through the window's art path (read, decode at most at the largest drawn size, cover
// a client of that size, lay the logo in), against decoding the same file whole through WIC
// (what reading it without a bound costs). Peak private bytes are sampled every millisecond
// while each step runs, counted from what the process held before it; "kept" is what is still
// held once the step is over and only its results are alive. The last line is the peak of the
// background read divided by the peak of the whole decode.
//   bench_art_large.exe [runs]        (default 3; the figures are medians)
#include "art/canvas.h"
#include "art/cover_win.h"
#include "art/sources_win.h"
#include "art/wic_win.h"
#include "base/com_win.h"
#include "base/files.h"
#include "bench_memory.h"
#include "bench_timing.h"
#include "manifest/manifest.h"
#include "support/art_fixture.h"
#include "support/pe_fixture.h"

#include <windows.h>

#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <vector>

namespace {

double Mb(double bytes) {
    return bytes / 1e6;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 3;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / L"corvane-bench-art-large";
    std::filesystem::create_directories(folder);
    const std::wstring path = (folder / L"huge.png").wstring();
    const Bytes png = StreamedPng(16384, 16384, true);
    if (png.empty() || png.size() >= kMaxArtFileBytes || !WriteBinaryFile(path, png)) {
        std::fprintf(stderr, "bench_art_large: cannot write the PNG\n");
        return 1;
    }
    Manifest manifest;
    manifest.root = folder.wstring();
    const ArtBound cover = LargestDrawnSize(true);
    const ArtBound fit = LargestDrawnSize(false);
    const ArtRect navigation{10, 70, 170, cover.height - 14};
    const ArtRect content{178, 70, cover.width - 6, cover.height - 14};
    const ArtRect logo_box{16, cover.height - 200, 166, cover.height - 20};

    std::vector<double> background_peak, background_kept, both_peak, both_kept, whole_peak, whole_kept;
    int art_width = 0, art_height = 0, logo_width = 0, logo_height = 0;
    for (int run = 0; run < runs; ++run) {
        PeakMemory m = MeasureMemory([&](auto held) {
            ArtImage art;
            if (!LoadFirstArt(manifest, L"huge.png", art, cover))
                return;
            const ArtImage canvas = CoverCanvas(art, cover.width, cover.height);
            art_width = art.width;
            art_height = art.height;
            held();
        });
        background_peak.push_back(m.peak);
        background_kept.push_back(m.kept);

        m = MeasureMemory([&](auto held) {
            ArtImage art, logo;
            if (!LoadFirstArt(manifest, L"huge.png", art, cover) ||
                !LoadFirstArt(manifest, L"huge.png", logo, fit))
                return;
            ArtImage canvas = CoverCanvas(art, cover.width, cover.height);
            ArtImage picture = canvas;
            FinishCanvas(picture, navigation, content, logo, logo_box);
            logo_width = logo.width;
            logo_height = logo.height;
            held();
        });
        both_peak.push_back(m.peak);
        both_kept.push_back(m.kept);

        m = MeasureMemory([&](auto held) {
            std::vector<std::uint8_t> bytes;
            ArtImage whole;
            if (ReadArtFile(path, bytes) && DecodeWithWic(bytes, whole))
                held();
        });
        whole_peak.push_back(m.peak);
        whole_kept.push_back(m.kept);
    }
    // What WIC's decoder holds by itself for this file: opened and one row read. Under Wine its
    // PNG decoder decodes the whole picture into its own buffer as soon as it is opened.
    const PeakMemory decoder_alone = MeasureMemory([&](auto held) {
        std::vector<std::uint8_t> bytes;
        ComRef<IWICBitmapDecoder> decoder;
        ComRef<IWICBitmapFrameDecode> frame;
        ComRef<IStream> stream;
        if (!ReadArtFile(path, bytes))
            return;
        *stream.Put() = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
        std::vector<BYTE> row(16384 * 8);
        const WICRect first{0, 0, 16384, 1};
        if (stream &&
            SUCCEEDED(WicFactory()->CreateDecoderFromStream(stream.Get(), nullptr,
                                                            WICDecodeMetadataCacheOnDemand, decoder.Put())) &&
            SUCCEEDED(decoder->GetFrame(0, frame.Put())) &&
            SUCCEEDED(frame->CopyPixels(&first, 16384 * 8, static_cast<UINT>(row.size()), row.data())))
            held();
    });
    // Once, for the record: the same background read without a bound, as it was read before.
    const PeakMemory unbounded = MeasureMemory([&](auto held) {
        ArtImage art;
        if (!LoadFirstArt(manifest, L"huge.png", art))
            return;
        const ArtImage canvas = CoverCanvas(art, cover.width, cover.height);
        held();
    });
    std::filesystem::remove_all(folder);
    if (art_width == 0 || logo_width == 0 || Median(whole_kept) <= 0) {
        std::fprintf(stderr, "bench_art_large: a picture could not be read\n");
        return 1;
    }
    std::printf("PNG %zu bytes, 16384x16384; largest client %dx%d; %d runs (medians)\n", png.size(),
                cover.width, cover.height, runs);
    std::printf("background: kept at %dx%d, peak %.1f MB, kept %.1f MB (art and canvas)\n", art_width,
                art_height, Mb(Median(background_peak)), Mb(Median(background_kept)));
    std::printf("background and logo (logo kept at %dx%d): peak %.1f MB, kept %.1f MB\n", logo_width,
                logo_height, Mb(Median(both_peak)), Mb(Median(both_kept)));
    std::printf("background without a bound (once): peak %.1f MB, kept %.1f MB\n", Mb(unbounded.peak),
                Mb(unbounded.kept));
    std::printf("WIC's decoder alone, opened and one row read (once): peak %.1f MB, kept %.1f MB\n",
                Mb(decoder_alone.peak), Mb(decoder_alone.kept));
    std::printf("whole decode through WIC: peak %.1f MB, kept %.1f MB\n", Mb(Median(whole_peak)),
                Mb(Median(whole_kept)));
    std::printf("%.2f\n", Median(background_peak) / Median(whole_peak));
    return 0;
}
