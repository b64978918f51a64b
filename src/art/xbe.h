#pragma once
// The title image of a first-Xbox executable (default.xbe): a DXT1 texture in the XPR0
// resource at the start of the section named "$$XTIMAGE". No Windows header.

#include <cstdint>
#include <span>

#include "art/art_image.h"

// The whole file's bytes. False (the image left unspecified) when the file is no XBE, has no
// such section among its first 1024, or the texture is not a readable DXT1 picture.
bool ReadXbeTitleImage(std::span<const std::uint8_t> file, ArtImage& out);
