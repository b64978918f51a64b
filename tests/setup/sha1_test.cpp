// FileSha1 through CNG: known digests, chunk boundaries, files that cannot be read.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/handles_win.h"
#include "setup/sha1_win.h"
#include "support/ini_fixture.h"
#include "support/pe_fixture.h"

namespace {

std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 % 251);
    return bytes;
}

struct Sha1Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::wstring digest;
};

TEST(FileSha1, KnownDigestsInLowerCaseHex) {
    IniTempFolder folder;
    const std::vector<Sha1Case> cases = {
        {"empty", {}, L"da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", {'a', 'b', 'c'}, L"a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"exactly one read chunk", Pattern(1 << 20), L"b64be9880471e302ce3c2f619919e22b0ac5bfcb"},
        {"three chunks and a bit", Pattern((3 << 20) + 5), L"3b184d71515a1c570b1b83cd7e2b0b2c1dba3524"},
    };
    for (const Sha1Case& c : cases) {
        const std::wstring path = folder.PathOf(L"file.bin");
        ASSERT_TRUE(WriteBinaryFile(path, c.bytes)) << c.name;
        EXPECT_EQ(FileSha1(path), c.digest) << c.name;
    }
}

TEST(FileSha1, AFileThatCannotBeOpenedGivesAnEmptyText) {
    IniTempFolder folder;
    EXPECT_EQ(FileSha1(folder.PathOf(L"missing.bin")), L"");
    EXPECT_EQ(FileSha1(folder.path()), L"");  // a folder

    const std::wstring locked = folder.PathOf(L"locked.bin");
    ASSERT_TRUE(WriteBinaryFile(locked, {1, 2, 3}));
    OwnedHandle writer(CreateFileW(locked.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer.Valid());
    EXPECT_EQ(FileSha1(locked), L"");
}

TEST(FileSha1, ReadsAFileOthersHaveOpenForReading) {
    IniTempFolder folder;
    const std::wstring path = folder.PathOf(L"shared.bin");
    ASSERT_TRUE(WriteBinaryFile(path, {'a', 'b', 'c'}));
    OwnedHandle reader(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(reader.Valid());
    EXPECT_EQ(FileSha1(path), L"a9993e364706816aba3e25717850c26c9cd0d89d");
}

}  // namespace
