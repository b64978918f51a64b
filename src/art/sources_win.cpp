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
bool DecodeMember(std::span<const std::uint8_t> file, std::string_view name, ArtImage& out) {
    std::vector<std::uint8_t> member;
    return ReadStfsMember(file, name, member) && member.size() >= 8 && DecodeWithWic(member, out);
}

bool DecodeArtFile(std::span<const std::uint8_t> file, const ArtSource& source, ArtImage& out) {
    if (source.has_entry)
        return DecodeMember(file, source.entry, out) || ReadBzr2Entry(file, source.entry, out);
    return ReadXbeTitleImage(file, out) || DecodeMember(file, "nxebg.jpg", out) ||
           (file.size() >= 8 && DecodeWithWic(file, out));
}

}  // namespace

bool ReadArtFile(const std::wstring& path, std::vector<std::uint8_t>& out) {
    std::wstring ignored;  // art that cannot be read is only a source that gives no picture
    return ReadWholeFile(path, kMaxArtFileBytes - 1, out, ignored);
}

bool LoadArtSource(const Manifest& manifest, const std::wstring& alternative, ArtImage& out) {
    const ArtSource source = ParseArtSource(alternative);
    if (!source.crop_ok)
        return false;
    const std::wstring path = ResolvePath(manifest.root, ExpandPlaceholders(manifest, source.path));
    std::vector<std::uint8_t> file;
    if (!ReadArtFile(path, file))
        return false;
    ArtImage image;
    if (!DecodeArtFile(file, source, image))
        return false;
    CropArt(image, source.crop_x, source.crop_y, source.crop_width, source.crop_height);
    out = std::move(image);
    return true;
}

bool LoadFirstArt(const Manifest& manifest, const std::wstring& list, ArtImage& out) {
    for (const std::wstring& alternative : SplitArtSources(list)) {
        if (LoadArtSource(manifest, alternative, out))
            return true;
    }
    out = ArtImage{};
    return false;
}
