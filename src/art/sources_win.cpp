#include "art/sources_win.h"

#include "art/bzr2.h"
#include "art/canvas.h"
#include "art/source_list.h"
#include "art/stfs.h"
#include "art/wic_win.h"
#include "art/xbe.h"
#include "base/files.h"
#include "manifest/manifest.h"
#include "manifest/paths.h"

namespace {

// A content package member decoded as an ordinary image, when it is there.
bool DecodeMember(std::span<const std::uint8_t> file, std::string_view name, const ArtCrop& crop,
                  const ArtBound& bound, ArtImage& out) {
    std::vector<std::uint8_t> member;
    return ReadStfsMember(file, name, member) && member.size() >= 8 &&
           DecodeWithWic(member, out, crop, bound);
}

// The texture readers decode whole (their pictures are at most 4096 pixels a side, or held in
// a 16 MiB file at half a byte a pixel); what they give is cut and shrunk afterwards.
bool Finish(bool decoded, const ArtCrop& crop, const ArtBound& bound, ArtImage& image) {
    if (decoded) {
        CropArt(image, crop.x, crop.y, crop.width, crop.height);
        ShrinkArt(image, bound);
    }
    return decoded;
}

bool DecodeArtFile(std::span<const std::uint8_t> file, const ArtSource& source, const ArtBound& bound,
                   ArtImage& out) {
    const ArtCrop crop{source.crop_x, source.crop_y, source.crop_width, source.crop_height};
    if (source.has_entry)
        return DecodeMember(file, source.entry, crop, bound, out) ||
               Finish(ReadBzr2Entry(file, source.entry, out), crop, bound, out);
    return Finish(ReadXbeTitleImage(file, out), crop, bound, out) ||
           DecodeMember(file, "nxebg.jpg", crop, bound, out) ||
           (file.size() >= 8 && DecodeWithWic(file, out, crop, bound));
}

}  // namespace

bool ReadArtFile(const std::wstring& path, std::vector<std::uint8_t>& out) {
    std::wstring ignored;  // art that cannot be read is only a source that gives no picture
    return ReadWholeFile(path, kMaxArtFileBytes - 1, out, ignored);
}

bool LoadArtSource(const Manifest& manifest, const std::wstring& alternative, ArtImage& out,
                   const ArtBound& bound) {
    const ArtSource source = ParseArtSource(alternative);
    if (!source.crop_ok)
        return false;
    const std::wstring path = ResolvePath(manifest.root, ExpandPlaceholders(manifest, source.path));
    std::vector<std::uint8_t> file;
    if (!ReadArtFile(path, file))
        return false;
    ArtImage image;
    if (!DecodeArtFile(file, source, bound, image))
        return false;
    out = std::move(image);
    return true;
}

bool LoadFirstArt(const Manifest& manifest, const std::wstring& list, ArtImage& out, const ArtBound& bound) {
    for (const std::wstring& alternative : SplitArtSources(list)) {
        if (LoadArtSource(manifest, alternative, out, bound))
            return true;
    }
    out = ArtImage{};
    return false;
}
