/*
 * Checks little-endian and big-endian reads over one fixed array of nine bytes, and the size
 * arithmetic that guards against overflow. A ByteReader moves its position with each read and
 * holds a failure flag that stays set, while the free At functions take an offset and report
 * through the caller's bool. Each byte equals its index plus one, so an expected value shows which
 * bytes were read and in what order.
 */
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "base/byte_reader.h"

namespace {

const std::vector<std::uint8_t> kBytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};

TEST(ByteReader, ReadsBothByteOrders) {
    ByteReader le(kBytes);
    EXPECT_EQ(le.U8(), 0x01);
    EXPECT_EQ(le.U16LE(), 0x0302);
    EXPECT_EQ(le.U24LE(), 0x060504u);
    EXPECT_EQ(le.Position(), 6u);
    // Two, three and four bytes use up all nine, so Ok also shows that a read ending exactly at
    // the end is no failure.
    ByteReader be(kBytes);
    EXPECT_EQ(be.U16BE(), 0x0102);
    EXPECT_EQ(be.U24BE(), 0x030405u);
    EXPECT_EQ(be.U32BE(), 0x06070809u);
    EXPECT_TRUE(be.Ok());
    ByteReader wide(kBytes);
    EXPECT_EQ(wide.U64LE(), 0x0807060504030201ull);
    wide.Seek(1);
    EXPECT_EQ(wide.U64BE(), 0x0203040506070809ull);
    EXPECT_EQ(wide.Remaining(), 0u);
    EXPECT_TRUE(wide.Ok());
}

TEST(ByteReader, ReadPastTheEndGivesZeroAndStaysFailed) {
    ByteReader reader(kBytes);
    reader.Seek(7);
    EXPECT_EQ(reader.U32LE(), 0u);  // only two bytes left
    EXPECT_FALSE(reader.Ok());
    // The flag is sticky: a read that would fit on its own still gives 0.
    reader.Seek(0);
    EXPECT_EQ(reader.U8(), 0);
    EXPECT_TRUE(reader.Bytes(1).empty());
    EXPECT_FALSE(reader.Ok());
}

TEST(ByteReader, SeekAndSkipAreChecked) {
    struct Case {
        std::uint64_t seek;
        std::uint64_t skip;
        bool ok;
    };
    const Case cases[] = {
        {9, 0, true},    // the end itself is a valid position
        {10, 0, false},  // one past it is not
        {4, 5, true},
        {4, 6, false},
        {0, std::numeric_limits<std::uint64_t>::max(), false},  // no wrap-around
        {std::numeric_limits<std::uint64_t>::max(), 0, false},
    };
    for (const Case& c : cases) {
        ByteReader reader(kBytes);
        reader.Seek(c.seek);
        // Skip also runs after a failed Seek, so the rows that skip 0 show that it does not clear
        // the flag.
        reader.Skip(c.skip);
        EXPECT_EQ(reader.Ok(), c.ok) << c.seek << " + " << c.skip;
    }
}

TEST(ByteReader, BytesGivesTheSpanOrNothing) {
    ByteReader reader(kBytes);
    reader.Skip(2);
    auto three = reader.Bytes(3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0], 0x03);
    EXPECT_EQ(three[2], 0x05);
    // Four bytes are left here; a request for five gives none of them, not a shorter span.
    EXPECT_TRUE(reader.Bytes(5).empty());
    EXPECT_FALSE(reader.Ok());
}

TEST(ByteReader, ReadsAtAnOffset) {
    bool ok = true;
    EXPECT_EQ(U32LEAt(kBytes, 5, ok), 0x09080706u);
    EXPECT_EQ(U16BEAt(kBytes, 0, ok), 0x0102);
    EXPECT_EQ(U8At(kBytes, 8, ok), 0x09);
    EXPECT_TRUE(ok);
    EXPECT_EQ(U32BEAt(kBytes, 6, ok), 0u);
    EXPECT_FALSE(ok);
    // Set back to true so that the next call has to clear it by itself.
    ok = true;
    // Adding the two bytes to this offset would wrap to 1 and seem to be in range.
    EXPECT_EQ(U16LEAt(kBytes, std::numeric_limits<std::uint64_t>::max(), ok), 0);
    EXPECT_FALSE(ok);
}

TEST(SizeArithmetic, RefusesOverflow) {
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    EXPECT_EQ(AddSizes(2, 3).value(), 5u);
    EXPECT_FALSE(AddSizes(kMax, 1).has_value());
    EXPECT_EQ(MultiplySizes(kMax, 0).value(), 0u);
    EXPECT_EQ(MultiplySizes(4, 5).value(), 20u);
    // Half of kMax, rounded down, plus one is the smallest value whose double overflows: it comes
    // to kMax + 1.
    EXPECT_FALSE(MultiplySizes(kMax / 2 + 1, 2).has_value());
    EXPECT_TRUE(RangeFits(0, 9, 9));
    EXPECT_TRUE(RangeFits(9, 0, 9));
    EXPECT_FALSE(RangeFits(10, 0, 9));
    // 1 plus the largest length wraps to 0, which a plain sum compared with 9 would accept.
    EXPECT_FALSE(RangeFits(1, std::numeric_limits<std::uint64_t>::max(), 9));
}

}  // namespace
