#pragma once
// The demo game project's disc image: the files of a folder (examples/demo/disc) with a
// default.xbe at its root whose title image is a picture file (examples/demo/art/title.png),
// written as an XDVDFS image like a real game disc. scripts/demo writes it with the
// demo-disc program; tests write it into their own folders.

#include <cstdint>
#include <string>
#include <vector>

// DXT1 blocks, row by row, of an opaque picture (0xAARRGGBB, top-down) whose sides are
// multiples of 4: per block the darkest and the brightest pixel are the two end colours,
// every pixel takes the nearest of the four colours between them.
std::vector<std::uint8_t> EncodeDxt1(int width, int height, const std::vector<std::uint32_t>& pixels);

// The demo's default.xbe: a small stand-in code section and the title image (any picture WIC
// decodes, sides powers of two from 4 to 1024) as a DXT1 "$$XTIMAGE" resource. Always the same
// bytes for the same picture, so the demo manifest can name its SHA-1.
bool BuildDemoXbe(const std::wstring& title_image, std::vector<std::uint8_t>& xbe, std::wstring& error);

// The disc image: every file under disc_folder (sub-folders included) and that default.xbe.
bool WriteDemoDisc(const std::wstring& disc_folder, const std::wstring& title_image, const std::wstring& iso,
                   std::wstring& error);

// For tests: the demo project copied into `folder` as the demo target stages it (the stand-in
// game programs of this build in tools\) with its disc image as `folder`\lanternfall.iso.
// Returns the copied launcher.ini, or empty text with the reason in `error`.
std::wstring StageDemoProject(const std::wstring& folder, std::wstring& error);
