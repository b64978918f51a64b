#pragma once
// The two files that hold a save's name, read and rewritten as bytes. No Windows header: these
// build natively for fuzzing.
//
// SaveMeta.xbx (xbox layout): text, UTF-16 LE when it starts with FF FE, else UTF-8; lines
// end in LF (one CR before it is dropped); the name is the rest of the first line starting
// with "Name=" in any case.
// <folder>.header (xbox360 layout): bytes 8..263 hold up to 128 big-endian UTF-16 units, ended
// by a zero unit when shorter; everything else is kept as it is.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Name files larger than this are not read (and give no name).
inline constexpr std::size_t kMaxNameFileSize = 0xFFFFFF;
inline constexpr std::size_t kHeaderNameOffset = 8;
inline constexpr std::size_t kHeaderNameUnits = 128;
inline constexpr std::size_t kHeaderMinSize = kHeaderNameOffset + 2 * kHeaderNameUnits;  // 264

// The non-empty lines of a SaveMeta.xbx, without their line ends. Text is UTF-16 code units
// (one wchar_t each, also where wchar_t is wider); bad UTF-8 reads as U+FFFD.
std::vector<std::wstring> SaveMetaLines(std::span<const std::uint8_t> bytes);
// The text after "Name=" of the first name line, untrimmed; empty when there is none.
std::wstring ReadSaveMetaName(std::span<const std::uint8_t> bytes);
// The name units of a header up to the first zero unit; empty for a header under 264 bytes.
std::wstring ReadHeaderName(std::span<const std::uint8_t> bytes);

// A SaveMeta.xbx with every name line (or, when there is none, a new first line) set to
// "Name=" + name and the other non-empty lines kept in order: UTF-16 LE with a byte-order
// mark and CR LF after every line. Empty `bytes` stand for a missing file.
std::vector<std::uint8_t> RewriteSaveMeta(std::span<const std::uint8_t> bytes, const std::wstring& name);
// The header with all 128 name units rewritten (the name's units, then zeros; units past the
// 128th dropped) and every other byte as it was; nothing for a header under 264 bytes.
std::optional<std::vector<std::uint8_t>> RewriteHeaderName(std::span<const std::uint8_t> bytes,
                                                           const std::wstring& name);
