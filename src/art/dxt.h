#pragma once
// DXT (BC1 and BC3 layout) texture blocks: the plain row-by-row layout of the first Xbox's
// title images, and the tiled layout of Xbox 360 textures. No Windows header.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "art/art_image.h"

// The 16 pixels of one 4 by 4 tile, row by row, premultiplied 0xAARRGGBB.
using DxtTile = std::array<std::uint32_t, 16>;

// One 8-byte DXT1 block. With c0 <= c1 colour 3 is transparent black (0x00000000).
DxtTile DecodeDxt1Block(std::span<const std::uint8_t, 8> block);
// One 16-byte block: interpolated alpha in bytes 0-7, a four-colour DXT1 block in 8-15,
// stored premultiplied.
DxtTile DecodeAlphaBlock(std::span<const std::uint8_t, 16> block);

// DXT1 blocks stored one after another from `offset`, tiles left to right, then top to
// bottom. Fails when a side is below 4 or the blocks are not all there.
bool DecodeDxt1Linear(std::span<const std::uint8_t> bytes, std::size_t offset, int width, int height,
                      ArtImage& out);

enum class DxtBlockKind { k8Byte, k16Byte };

// Where block (x, y) of a texture `blocks_across` blocks wide lies in the Xbox 360 2D tiled
// order, counted in blocks.
std::uint64_t TiledBlockIndex(std::uint32_t x, std::uint32_t y, std::uint32_t blocks_across,
                              DxtBlockKind kind);

// An Xbox 360 tiled texture at `offset`, every 16-bit word big-endian. Pixels of edge blocks
// that fall outside width by height are dropped. Fails when a side is below 1 or above 4096,
// or the data is shorter than the tiled layout needs.
bool DecodeTiledDxt(std::span<const std::uint8_t> data, std::size_t offset, int width, int height,
                    DxtBlockKind kind, ArtImage& out);
