// The content package reader: the file table walk and the block reads over hash blocks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "art/stfs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> package(data, size);
    for (const char* name : {"nxebg.jpg", "a"}) {
        std::vector<std::uint8_t> member;
        // A member is never larger than the file it came from.
        if (ReadStfsMember(package, name, member) && member.size() > size)
            std::abort();
    }
    return 0;
}
