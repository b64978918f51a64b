/*
 * Runs the path queries and the whole-file read against real files and folders, which each test
 * makes in an IniTempFolder of its own. ReadWholeFile takes a cap in bytes and returns a bool,
 * with the content and an error text as outputs. The tests look at both outputs, since callers
 * depend on what a failed read leaves behind as well as on the result.
 */
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/files.h"
#include "support/ini_fixture.h"

namespace {

TEST(Files, ExistsIsFileIsFolder) {
    IniTempFolder folder;
    const std::wstring file = folder.Write(L"a.txt", "x");
    const std::wstring sub = folder.MakeFolder(L"sub");
    const std::wstring missing = folder.PathOf(L"missing.txt");
    struct Case {
        std::wstring path;
        bool exists, is_file, is_folder;
    };
    const Case cases[] = {
        {file, true, true, false},
        {sub, true, false, true},
        {missing, false, false, false},
        {L"", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Exists(c.path), c.exists) << std::string(c.path.begin(), c.path.end());
        EXPECT_EQ(IsFile(c.path), c.is_file) << std::string(c.path.begin(), c.path.end());
        EXPECT_EQ(IsFolder(c.path), c.is_folder) << std::string(c.path.begin(), c.path.end());
    }
}

TEST(Files, ReadWholeFileGivesEveryByte) {
    IniTempFolder folder;
    const std::wstring file = folder.Write(L"a.bin", "hello world");
    // Old content, to show that a read replaces what the vector held and does not append to it.
    std::vector<std::uint8_t> bytes = {9, 9};
    std::wstring error;
    // The cap of 11 is exactly the length of the text, so the limit itself is still allowed.
    ASSERT_TRUE(ReadWholeFile(file, 11, bytes, error)) << std::string(error.begin(), error.end());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello world");
    EXPECT_TRUE(error.empty());

    const std::wstring empty = folder.Write(L"empty.bin", "");
    // An empty file is a success even with a cap of 0, and the 11 bytes of the read before must be
    // gone.
    ASSERT_TRUE(ReadWholeFile(empty, 0, bytes, error));
    EXPECT_TRUE(bytes.empty());
}

TEST(Files, ReadWholeFileRefusesAFileOverTheCap) {
    IniTempFolder folder;
    const std::wstring file = folder.Write(L"a.bin", "hello world");
    std::vector<std::uint8_t> bytes = {9, 9};
    std::wstring error;
    EXPECT_FALSE(ReadWholeFile(file, 10, bytes, error));
    EXPECT_TRUE(bytes.empty());  // never the first 10 bytes taken for the whole file
    EXPECT_NE(error.find(file), std::wstring::npos);
    // The message gives the real size of the file, 11, and not the cap of 10.
    EXPECT_NE(error.find(L"11 bytes"), std::wstring::npos) << std::string(error.begin(), error.end());
}

TEST(Files, ReadWholeFileNamesAMissingFileOrAFolder) {
    IniTempFolder folder;
    for (const std::wstring& path : {folder.PathOf(L"missing.bin"), folder.MakeFolder(L"sub")}) {
        std::vector<std::uint8_t> bytes;
        std::wstring error;
        EXPECT_FALSE(ReadWholeFile(path, 100, bytes, error));
        // Searching backwards from position 0 can only match at the start, so this is a test for a
        // prefix.
        EXPECT_EQ(error.rfind(L"Cannot open " + path + L": ", 0), 0u)
            << std::string(error.begin(), error.end());
        // Some reason has to follow the prefix, and without the line break that Windows puts at
        // the end of its message texts.
        EXPECT_GT(error.size(), (L"Cannot open " + path + L": ").size());
        EXPECT_NE(error.back(), L'\n');
    }
}

}  // namespace
