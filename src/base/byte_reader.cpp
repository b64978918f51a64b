/*
 * Checks sizes and ranges without overflow and reads fixed-width integers in either byte order.
 * ByteReader's sequential reads all fetch through Take, which does the bounds check, advances the
 * position and clears the flag on failure. The free At functions go through ReadAt instead, which
 * applies the same RangeFits rule but keeps no position.
 */
#include "base/byte_reader.h"

#include <limits>

std::optional<std::size_t> AddSizes(std::size_t a, std::size_t b) {
    if (a > std::numeric_limits<std::size_t>::max() - b)
        return std::nullopt;
    return a + b;
}

std::optional<std::size_t> MultiplySizes(std::size_t a, std::size_t b) {
    // The zero test keeps the division defined; a product with 0 always fits.
    if (a != 0 && b > std::numeric_limits<std::size_t>::max() / a)
        return std::nullopt;
    return a * b;
}

bool RangeFits(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    // The order matters: size - offset cannot wrap once offset <= size is known. For size 100,
    // offset 90 takes length 10 but not 11, and offset 100 takes only length 0.
    return offset <= size && length <= size - offset;
}

void ByteReader::Seek(std::uint64_t offset) {
    // A failed reader stays failed: seeking back to a valid offset does not revive it.
    if (!ok_)
        return;
    if (offset > bytes_.size()) {
        ok_ = false;
        position_ = bytes_.size();
        return;
    }
    position_ = static_cast<std::size_t>(offset);
}

void ByteReader::Skip(std::uint64_t count) {
    Take(count);
}

const std::uint8_t* ByteReader::Take(std::uint64_t count) {
    // A read that does not fit uses up the rest: the position jumps to the end, so Remaining()
    // becomes 0 and later reads fail too, even one of 0 bytes.
    if (!ok_ || !RangeFits(position_, count, bytes_.size())) {
        ok_ = false;
        position_ = bytes_.size();
        return nullptr;
    }
    const std::uint8_t* at = bytes_.data() + position_;
    position_ += static_cast<std::size_t>(count);
    return at;
}

namespace {

// Starts at the last byte, the most significant one: bytes 34 12 give 0x12, then 0x1234. There is
// no bounds check here; callers pass a pointer from Take or a range ReadAt has checked.
std::uint64_t LittleEndian(const std::uint8_t* at, int count) {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

std::uint64_t BigEndian(const std::uint8_t* at, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | at[i];
    return value;
}

}  // namespace

std::uint8_t ByteReader::U8() {
    const std::uint8_t* at = Take(1);
    return at ? at[0] : 0;
}
std::uint16_t ByteReader::U16LE() {
    const std::uint8_t* at = Take(2);
    return at ? static_cast<std::uint16_t>(LittleEndian(at, 2)) : 0;
}
std::uint32_t ByteReader::U24LE() {
    const std::uint8_t* at = Take(3);
    return at ? static_cast<std::uint32_t>(LittleEndian(at, 3)) : 0;
}
std::uint32_t ByteReader::U32LE() {
    const std::uint8_t* at = Take(4);
    return at ? static_cast<std::uint32_t>(LittleEndian(at, 4)) : 0;
}
std::uint64_t ByteReader::U64LE() {
    const std::uint8_t* at = Take(8);
    return at ? LittleEndian(at, 8) : 0;
}
std::uint16_t ByteReader::U16BE() {
    const std::uint8_t* at = Take(2);
    return at ? static_cast<std::uint16_t>(BigEndian(at, 2)) : 0;
}
std::uint32_t ByteReader::U24BE() {
    const std::uint8_t* at = Take(3);
    return at ? static_cast<std::uint32_t>(BigEndian(at, 3)) : 0;
}
std::uint32_t ByteReader::U32BE() {
    const std::uint8_t* at = Take(4);
    return at ? static_cast<std::uint32_t>(BigEndian(at, 4)) : 0;
}
std::uint64_t ByteReader::U64BE() {
    const std::uint8_t* at = Take(8);
    return at ? BigEndian(at, 8) : 0;
}

std::span<const std::uint8_t> ByteReader::Bytes(std::uint64_t count) {
    const std::uint8_t* at = Take(count);
    if (!at)
        return {};
    // A view into the caller's buffer, not a copy, so it is valid only as long as that buffer is.
    return {at, static_cast<std::size_t>(count)};
}

namespace {

template <int kCount, bool kBig>
std::uint64_t ReadAt(std::span<const std::uint8_t> bytes, std::uint64_t offset, bool& ok) {
    if (!RangeFits(offset, kCount, bytes.size())) {
        // Success leaves ok alone, so several reads can share one flag that is checked once at the
        // end, as ReadStfsMember does.
        ok = false;
        return 0;
    }
    const std::uint8_t* at = bytes.data() + offset;
    return kBig ? BigEndian(at, kCount) : LittleEndian(at, kCount);
}

}  // namespace

std::uint8_t U8At(std::span<const std::uint8_t> bytes, std::uint64_t offset, bool& ok) {
    return static_cast<std::uint8_t>(ReadAt<1, false>(bytes, offset, ok));
}
std::uint16_t U16LEAt(std::span<const std::uint8_t> bytes, std::uint64_t offset, bool& ok) {
    return static_cast<std::uint16_t>(ReadAt<2, false>(bytes, offset, ok));
}
std::uint32_t U32LEAt(std::span<const std::uint8_t> bytes, std::uint64_t offset, bool& ok) {
    return static_cast<std::uint32_t>(ReadAt<4, false>(bytes, offset, ok));
}
std::uint16_t U16BEAt(std::span<const std::uint8_t> bytes, std::uint64_t offset, bool& ok) {
    return static_cast<std::uint16_t>(ReadAt<2, true>(bytes, offset, ok));
}
std::uint32_t U32BEAt(std::span<const std::uint8_t> bytes, std::uint64_t offset, bool& ok) {
    return static_cast<std::uint32_t>(ReadAt<4, true>(bytes, offset, ok));
}
