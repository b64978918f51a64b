#include "art/wic_win.h"

#include <shlwapi.h>

#include <new>
#include <utility>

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

bool ReadWicFrame(IWICBitmapSource* source, ArtImage& out) {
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
    if (image.pixels.size() * 4 > 0xFFFFFFFFu ||
        FAILED(converter->CopyPixels(nullptr, stride, bytes, reinterpret_cast<BYTE*>(image.pixels.data()))))
        return false;
    image.width = static_cast<std::int32_t>(width);
    image.height = static_cast<std::int32_t>(height);
    out = std::move(image);
    return true;
}

bool DecodeWithWic(std::span<const std::uint8_t> bytes, ArtImage& out) {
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
    return ReadWicFrame(frame.Get(), out);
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
    if (!ReadWicFrame(scaler.Get(), scaled))
        return {};
    return scaled;
}
