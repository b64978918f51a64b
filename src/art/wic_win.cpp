#include "art/wic_win.h"

#include <shlwapi.h>

#include <algorithm>
#include <new>
#include <utility>

#include "art/canvas.h"
#include "base/com_win.h"

namespace {

constexpr UINT kMaxSide = 16384;
// Missing from mingw-w64's wincodec.h.
constexpr WICBitmapInterpolationMode kHighQualityCubic = static_cast<WICBitmapInterpolationMode>(4);

}  // namespace

IWICImagingFactory* WicFactory() {
    // Kept for the life of the process once made (never released, so no release can run after
    // COM has gone); a failed attempt is tried again on the next use.
    static IWICImagingFactory* factory = nullptr;
    if (!factory && FAILED(CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER,
                                            IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))))
        factory = nullptr;
    return factory;
}

namespace {

// How many rows to copy per CopyPixels call from a scaler that makes `height` rows out of a
// picture source_width by source_height: a scaler reads every source row behind the rows asked
// for in one piece (Wine's holds them all at once), so a whole-picture call would hold the
// whole picture again. Bands of about 4 MiB of source rows keep that small; 0 means one call.
UINT BandRows(UINT source_width, UINT source_height, UINT height) {
    constexpr std::uint64_t kBandBytes = 4 << 20;
    if (height == 0 || source_height <= height)
        return 0;
    const std::uint64_t per_row = std::uint64_t{4} * source_width * ((source_height + height - 1) / height);
    return static_cast<UINT>(std::max<std::uint64_t>(1, kBandBytes / per_row));
}

}  // namespace

bool ReadWicFrame(IWICBitmapSource* source, ArtImage& out) {
    return ReadWicFrame(source, out, 0);
}

bool ReadWicFrame(IWICBitmapSource* source, ArtImage& out, UINT band_rows) {
    IWICImagingFactory* factory = WicFactory();
    if (!factory || !source)
        return false;
    ComRef<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.Put())) ||
        FAILED(converter->Initialize(source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                                     0.0, WICBitmapPaletteTypeCustom)))
        return false;
    UINT width = 0, height = 0;
    if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 || width > kMaxSide ||
        height > kMaxSide)
        return false;
    ArtImage image;
    try {
        image.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    } catch (const std::bad_alloc&) {
        return false;  // a picture this large is no art we can hold; the next source is tried
    }
    const UINT stride = 4 * width;
    const UINT bytes = static_cast<UINT>(std::min<std::size_t>(image.pixels.size() * 4, 0xFFFFFFFFu));
    if (image.pixels.size() * 4 > 0xFFFFFFFFu)
        return false;
    const UINT band = band_rows == 0 ? height : band_rows;
    for (UINT top = 0; top < height; top += band) {
        const UINT rows = std::min(band, height - top);
        const WICRect rect{0, static_cast<INT>(top), static_cast<INT>(width), static_cast<INT>(rows)};
        BYTE* at = reinterpret_cast<BYTE*>(image.pixels.data()) + std::size_t{stride} * top;
        if (FAILED(converter->CopyPixels(&rect, stride, std::min<UINT>(bytes - stride * top, stride * rows),
                                         at)))
            return false;
    }
    image.width = static_cast<std::int32_t>(width);
    image.height = static_cast<std::int32_t>(height);
    out = std::move(image);
    return true;
}

bool DecodeWithWic(std::span<const std::uint8_t> bytes, ArtImage& out, const ArtCrop& crop,
                   const ArtBound& bound) {
    IWICImagingFactory* factory = WicFactory();
    if (!factory || bytes.empty() || bytes.size() > 0xFFFFFFFFu)
        return false;
    ComRef<IStream> stream;
    *stream.Put() = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
    if (!stream)
        return false;
    ComRef<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                decoder.Put())))
        return false;
    ComRef<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, frame.Put())))
        return false;
    UINT width = 0, height = 0;
    if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0 || width > kMaxSide ||
        height > kMaxSide)
        return false;
    // Each stage pulls only the rows the next one asks for: the clipper, the converter and the
    // scaler hold no picture of their own, so the only pixels made here are the kept ones.
    IWICBitmapSource* source = frame.Get();
    ComRef<IWICBitmapClipper> clipper;
    const ArtRect part = CropRect(static_cast<int>(width), static_cast<int>(height), crop);
    if (part.right - part.left != static_cast<int>(width) ||
        part.bottom - part.top != static_cast<int>(height)) {
        const WICRect rect{part.left, part.top, part.right - part.left, part.bottom - part.top};
        if (FAILED(factory->CreateBitmapClipper(clipper.Put())) || FAILED(clipper->Initialize(source, &rect)))
            return false;
        source = clipper.Get();
    }
    ComRef<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.Put())) ||
        FAILED(converter->Initialize(source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                                     0.0, WICBitmapPaletteTypeCustom)))
        return false;
    source = converter.Get();
    const ArtSize kept = BoundedSize(part.right - part.left, part.bottom - part.top, bound);
    ComRef<IWICBitmapScaler> scaler;
    if (kept.width != part.right - part.left || kept.height != part.bottom - part.top) {
        if (FAILED(factory->CreateBitmapScaler(scaler.Put())) ||
            FAILED(scaler->Initialize(source, static_cast<UINT>(kept.width), static_cast<UINT>(kept.height),
                                      WICBitmapInterpolationModeFant)))
            return false;
        source = scaler.Get();
    }
    return ReadWicFrame(source, out,
                        BandRows(static_cast<UINT>(part.right - part.left),
                                 static_cast<UINT>(part.bottom - part.top), static_cast<UINT>(kept.height)));
}

ArtImage ScaleArt(const ArtImage& image, int width, int height) {
    IWICImagingFactory* factory = WicFactory();
    if (image.Empty() || width < 1 || height < 1 || !factory)
        return {};
    const UINT stride = 4 * static_cast<UINT>(image.width);
    const std::size_t size = image.pixels.size() * 4;
    if (size > 0xFFFFFFFFu)
        return {};
    ComRef<IWICBitmap> bitmap;
    if (FAILED(factory->CreateBitmapFromMemory(
            static_cast<UINT>(image.width), static_cast<UINT>(image.height), GUID_WICPixelFormat32bppPBGRA,
            stride, static_cast<UINT>(size),
            reinterpret_cast<BYTE*>(const_cast<std::uint32_t*>(image.pixels.data())), bitmap.Put())))
        return {};
    ComRef<IWICBitmapScaler> scaler;
    const bool grows = image.width < width || image.height < height;
    if (FAILED(factory->CreateBitmapScaler(scaler.Put())) ||
        FAILED(scaler->Initialize(bitmap.Get(), static_cast<UINT>(width), static_cast<UINT>(height),
                                  grows ? kHighQualityCubic : WICBitmapInterpolationModeFant)))
        return {};
    ArtImage scaled;
    if (!ReadWicFrame(scaler.Get(), scaled,
                      BandRows(static_cast<UINT>(image.width), static_cast<UINT>(image.height),
                               static_cast<UINT>(height))))
        return {};
    return scaled;
}

void ShrinkArt(ArtImage& image, const ArtBound& bound) {
    if (image.Empty())
        return;
    const ArtSize kept = BoundedSize(image.width, image.height, bound);
    if (kept.width == image.width && kept.height == image.height)
        return;
    ArtImage scaled = ScaleArt(image, kept.width, kept.height);
    if (!scaled.Empty())
        image = std::move(scaled);
}
