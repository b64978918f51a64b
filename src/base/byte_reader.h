#pragma once
// A bounds-checked reader over bytes that are not ours to trust (disc images, packages, save
// headers, executables). Every read is checked: a read past the end gives 0 (or an empty span)
// and clears a sticky ok flag, so a parser reads a whole record and checks Ok() once, the way
// the stb decoders and puff.c guard their input. No Windows header: this builds natively for
// fuzzing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// a + b and a * b, or nothing when the result does not fit in std::size_t.
std::optional<std::size_t> AddSizes(std::size_t a, std::size_t b);
std::optional<std::size_t> MultiplySizes(std::size_t a, std::size_t b);
// True when [offset, offset + length) lies inside a buffer of `size` bytes (no overflow).
bool RangeFits(std::uint64_t offset, std::uint64_t length, std::uint64_t size);

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool Ok() const { return ok_; }
    std::size_t Size() const { return bytes_.size(); }
    std::size_t Position() const { return position_; }
    // Bytes left after the position (0 once a read has failed past the end).
    std::size_t Remaining() const { return position_ <= bytes_.size() ? bytes_.size() - position_ : 0; }

    // Moves to an absolute offset; an offset past the end clears Ok(). Seeking to Size() is
    // allowed (nothing is left to read there).
    void Seek(std::uint64_t offset);
    void Skip(std::uint64_t count);

    std::uint8_t U8();
    std::uint16_t U16LE();
    std::uint32_t U24LE();
    std::uint32_t U32LE();
    std::uint64_t U64LE();
    std::uint16_t U16BE();
    std::uint32_t U24BE();
    std::uint32_t U32BE();
    std::uint64_t U64BE();
    // The next `count` bytes, or an empty span (and Ok() false) when fewer are left.
    std::span<const std::uint8_t> Bytes(std::uint64_t count);

private:
    // The next `count` bytes, advancing; null (and the flag cleared) when they are not there.
    const std::uint8_t* Take(std::uint64_t count);

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

// Single reads at an absolute offset, for formats read by offset rather than in sequence.
// `ok` is cleared (never set) when the bytes are not there; the value is then 0.
std::uint8_t U8At(std::span<const std::uint8_t> bytes, std::uint64_t offset, bool& ok);
std::uint16_t U16LEAt(std::span<const std::uint8_t> bytes, std::uint64_t offset, bool& ok);
std::uint32_t U32LEAt(std::span<const std::uint8_t> bytes, std::uint64_t offset, bool& ok);
std::uint16_t U16BEAt(std::span<const std::uint8_t> bytes, std::uint64_t offset, bool& ok);
std::uint32_t U32BEAt(std::span<const std::uint8_t> bytes, std::uint64_t offset, bool& ok);
