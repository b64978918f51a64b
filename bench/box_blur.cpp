// BoxBlur's cost against its radius: radius 200 against radius 2 on the same 1920 by 1080
// picture (three passes of rows and columns each time). Medians over alternated runs; the last
// line is the ratio of radius 200 to radius 2 (the goal: within 1.2).
//   bench_box_blur.exe [runs]        (default 9)
#include "art/canvas.h"
#include "bench_timing.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <random>
#include <vector>

namespace {

double TimeBlur(const ArtImage& source, int radius) {
    ArtImage image = source;
    const double start = Now();
    BoxBlur(image, radius);
    return Now() - start;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 9;
    ArtImage picture{1920, 1080, std::vector<std::uint32_t>(1920u * 1080u)};
    std::mt19937 random(7);
    for (std::uint32_t& p : picture.pixels)
        p = random() | 0xFF000000u;
    std::vector<double> narrow;
    std::vector<double> wide;
    for (int run = 0; run < runs; ++run) {
        narrow.push_back(TimeBlur(picture, 2));
        wide.push_back(TimeBlur(picture, 200));
    }
    const double narrow_ms = Median(narrow);
    const double wide_ms = Median(wide);
    std::printf("BoxBlur of 1920x1080, %d runs\n", runs);
    std::printf("radius 2: %.2f ms (median)\n", narrow_ms);
    std::printf("radius 200: %.2f ms (median)\n", wide_ms);
    std::printf("%.3f\n", wide_ms / narrow_ms);
    return 0;
}
