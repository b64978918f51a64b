#include <gtest/gtest.h>

#include "art/stfs.h"
#include "support/art_fixture.h"

namespace {

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Bytes that differ from block to block, so a wrong block shows.
Bytes Pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 4096);
    return bytes;
}

TEST(ArtStfs, BlockOffsetsStepOverHashBlocks) {
    struct Case {
        std::uint32_t block;
        int shift;
        std::uint64_t c;  // in blocks from the data start
    };
    // Block 0 at 1 << s; 169 at 169 + (1 << s); 170 at 170 + (2 << s) + (1 << s).
    const Case cases[] = {
        {0, 0, 1},
        {0, 1, 2},
        {169, 0, 170},
        {169, 1, 171},
        {170, 0, 173},
        {170, 1, 176},
        // Past the second level: 28900 at 28900 + (171 << s) + (2 << s) + (1 << s).
        {28900, 0, 29074},
        {28900, 1, 29248},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StfsBlockOffset(c.block, c.shift, 0xB000), c.c * 4096 + 0xB000)
            << "block " << c.block << " s " << c.shift;
    }
}

TEST(ArtStfs, MemberFoundByNameWithoutCase) {
    const Bytes jpeg = Pattern(9000, 3);  // three blocks, the last one partly filled
    for (const int shift : {0, 1}) {
        StfsOptions options;
        options.shift = shift;
        const Bytes package = BuildStfs({{"other.bin", Pattern(100, 9)}, {"NXEBG.JPG", jpeg}}, options);
        std::vector<std::uint8_t> member;
        ASSERT_TRUE(ReadStfsMember(package, "nxebg.jpg", member)) << "shift " << shift;
        EXPECT_EQ(member, jpeg);
        ASSERT_TRUE(ReadStfsMember(package, "Other.Bin", member));
        EXPECT_EQ(member, Pattern(100, 9));
        EXPECT_FALSE(ReadStfsMember(package, "nxebg.jp", member));
        EXPECT_FALSE(ReadStfsMember(package, "nxebg.jpgx", member));
    }
}

TEST(ArtStfs, MembersAcrossTheFirstHashBlock) {
    // 172 blocks: member blocks 1 to 172 run over the hash block after data block 169.
    const Bytes big = Pattern(172 * 4096, 1);
    const Bytes package = BuildStfs({{"big", big}});
    std::vector<std::uint8_t> member;
    ASSERT_TRUE(ReadStfsMember(package, "big", member));
    EXPECT_EQ(member, big);
}

TEST(ArtStfs, MagicsAndRefusals) {
    std::vector<std::uint8_t> member;
    for (const char* magic : {"CON ", "LIVE", "PIRS"}) {
        StfsOptions options;
        options.magic = magic;
        EXPECT_TRUE(ReadStfsMember(BuildStfs({{"a", Text("abcdefgh")}}, options), "a", member)) << magic;
    }
    struct Case {
        const char* what;
        std::vector<StfsMember> members;
        StfsOptions options;
    };
    StfsOptions bad_magic;
    bad_magic.magic = "CONX";
    StfsOptions count0;
    count0.table_count_override = 0;
    StfsOptions count65;
    count65.table_count_override = 65;
    const Case cases[] = {
        {"non-consecutive blocks", {{"a", Text("abcdefgh"), false, false}}, {}},
        {"a folder", {{"a", Text("abcdefgh"), true, true}}, {}},
        {"another magic", {{"a", Text("abcdefgh")}}, bad_magic},
        {"table count 0", {{"a", Text("abcdefgh")}}, count0},
        {"table count 65", {{"a", Text("abcdefgh")}}, count65},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ReadStfsMember(BuildStfs(c.members, c.options), "a", member)) << c.what;

    Bytes package = BuildStfs({{"a", Text("abcdefgh")}});
    package.resize(4095);
    EXPECT_FALSE(ReadStfsMember(package, "a", member)) << "shorter than 4096 bytes";
}

TEST(ArtStfs, SizesThatDoNotAddUp) {
    std::vector<std::uint8_t> member;
    // The member claims more bytes than its blocks hold.
    Bytes package = BuildStfs({{"a", Text("abcdefgh")}});
    const std::size_t entry = StfsFixtureOffset(0, {});
    PutBE(package, entry + 52, 4097, 4);
    EXPECT_FALSE(ReadStfsMember(package, "a", member));
    // Blocks enough, but the file ends first.
    PutLE(package, entry + 41, 2, 3);
    EXPECT_FALSE(ReadStfsMember(package, "a", member));
    // A name length above the 40 stored characters never matches (and reads nothing beyond).
    Bytes long_name = BuildStfs({{"a", Text("abcdefgh")}});
    long_name[entry + 40] = 0x40 | 63;
    EXPECT_FALSE(ReadStfsMember(long_name, std::string(63, 'a'), member));
}

}  // namespace
