#pragma once
// Ordinary image files (PNG, JPEG, BMP, GIF, TIFF, ...) and resizing, through the Windows
// Imaging Component. COM must already be initialised on the calling thread.

#include <windows.h>

#include <wincodec.h>

#include <cstdint>
#include <span>

#include "art/art_image.h"

// The process-wide WIC factory, created on first use and kept for the life of the process;
// null when it cannot be created (then every step below fails).
IWICImagingFactory* WicFactory();

// The first frame of an image file held in memory, as premultiplied BGRA: cut to `crop` and
// scaled down to `bound` (BoundedSize) on the way out of the decoder, so that only the kept
// size is ever held here, never the whole picture at its own size. Fails for a side of 0 or
// over 16384, checked before any pixel is decoded.
bool DecodeWithWic(std::span<const std::uint8_t> bytes, ArtImage& out, const ArtCrop& crop = {},
                   const ArtBound& bound = {});
// Any WIC bitmap source converted to premultiplied BGRA. Fails for a side of 0 or over 16384.
bool ReadWicFrame(IWICBitmapSource* source, ArtImage& out);
// The same, copied `band_rows` rows per call (0: the whole picture in one call).
bool ReadWicFrame(IWICBitmapSource* source, ArtImage& out, UINT band_rows);
// The image resized to width by height (high-quality cubic when it grows in either direction,
// Fant otherwise); empty when the image is empty, a side is below 1, or WIC fails.
ArtImage ScaleArt(const ArtImage& image, int width, int height);
// A picture another reader decoded whole, scaled down in place to `bound`; left as it is when
// it is within the bound or scaling fails.
void ShrinkArt(ArtImage& image, const ArtBound& bound);
