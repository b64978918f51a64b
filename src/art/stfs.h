#pragma once
// Members of an Xbox 360 content package (STFS: "CON ", "LIVE" or "PIRS"), such as the JPEG
// background "nxebg.jpg" of a disc's nxeart file. No Windows header.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// File offset of data block `block`, stepping over the hash blocks: `shift` is 0 when each
// table level has one hash block, 1 when it has two. `data_start` is where block numbering
// begins (the header size rounded up to 4096).
std::uint64_t StfsBlockOffset(std::uint32_t block, int shift, std::uint64_t data_start);

// The bytes of the member `name` (compared without ASCII letter case), stored in consecutive
// blocks. False when the package or its file table is unreadable or there is no such member.
bool ReadStfsMember(std::span<const std::uint8_t> package, std::string_view name,
                    std::vector<std::uint8_t>& out);
