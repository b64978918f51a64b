#pragma once
// Textures of a BZR2 package: a table of named Xbox 360 tiled DXT textures followed by
// zlib streams that inflate to one data space. DEFLATE comes from zlib. No Windows header.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "art/art_image.h"

// The most inflated output one read may produce, whatever the package claims.
inline constexpr std::size_t kMaxInflatedBytes = std::size_t{256} << 20;

// Inflates the zlib streams that follow each other from `start` (each one's Adler-32 skipped,
// not checked) into `out`, stopping at the end of the first DEFLATE block after which `out`
// holds at least `needed` bytes. False when a stream is missing or corrupt, the input ends
// first, or `needed` is more than the input could honestly give (over kMaxInflatedBytes, or
// beyond DEFLATE's best ratio), so a package cannot make the reader exhaust memory.
bool InflateStreams(std::span<const std::uint8_t> input, std::size_t start, std::uint64_t needed,
                    std::vector<std::uint8_t>& out);

// The texture named `name` (8-bit text, compared exactly), decoded. False for a bad package,
// a missing name, an unsupported type or size, or data that does not inflate far enough.
bool ReadBzr2Entry(std::span<const std::uint8_t> package, std::string_view name, ArtImage& out);
