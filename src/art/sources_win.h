#pragma once
// Art source lists turned into pictures: each alternative's file is read and tried as an XBE
// title image, a content package's background, a BZR2 texture or an ordinary image.

#include <cstdint>
#include <string>
#include <vector>

#include "art/art_image.h"

struct Manifest;

// Files this large or larger are never read as art.
inline constexpr std::size_t kMaxArtFileBytes = 0x1000000;  // 16 MiB

// All of an art file's bytes (ReadWholeFile of base/files.h); false when it cannot be opened
// or read, or is 16 MiB or more.
bool ReadArtFile(const std::wstring& path, std::vector<std::uint8_t>& out);

// One alternative (path, optional "#entry", optional "@x,y,w,h"), its path expanded and
// resolved against the manifest's root; the picture, after its crop, kept at most at `bound`
// (BoundedSize).
bool LoadArtSource(const Manifest& manifest, const std::wstring& alternative, ArtImage& out,
                   const ArtBound& bound = {});
// The first alternative of the "|"-separated list that gives a picture. On failure `out` is
// the empty image.
bool LoadFirstArt(const Manifest& manifest, const std::wstring& list, ArtImage& out,
                  const ArtBound& bound = {});
