// The demo project's disc image, as the demo-disc program writes it: an XDVDFS volume the
// setup can read, holding the disc folder's files and a default.xbe whose title image is the
// demo's picture and whose SHA-1 is the one the demo manifest expects.

#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "art/wic_win.h"
#include "art/xbe.h"
#include "base/files.h"
#include "base/handles_win.h"
#include "manifest/manifest.h"
#include "setup/sha1_win.h"
#include "setup/xdvdfs.h"
#include "support/demo_disc.h"
#include "support/ini_fixture.h"
#include "support/test_paths.h"

namespace {

// Balances COM only when initialisation succeeded. S_FALSE, for a thread already initialised, also
// passes SUCCEEDED and needs its own CoUninitialize; a failure such as RPC_E_CHANGED_MODE must not
// be balanced.
struct ComApartment {
    HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~ComApartment() {
        if (SUCCEEDED(result))
            CoUninitialize();
    }
};

// Reads at most 64 MiB (64u << 20 bytes). A failed read is recorded without stopping the test,
// because a function that returns a value cannot use ASSERT_TRUE.
std::vector<std::uint8_t> Bytes(const std::wstring& path) {
    std::vector<std::uint8_t> bytes;
    std::wstring error;
    EXPECT_TRUE(ReadWholeFile(path, 64u << 20, bytes, error)) << std::string(error.begin(), error.end());
    return bytes;
}

class DemoDisc : public testing::Test {
protected:
    // Writes a fresh image for each test, loads it whole and indexes its entries by path. A fatal
    // failure here keeps the test body from running, so the tests can rely on image_ and entries_
    // being filled.
    void SetUp() override {
        iso_ = folder_.PathOf(L"lanternfall.iso");
        std::wstring error;
        ASSERT_TRUE(WriteDemoDisc(SourcePath(L"examples/demo/disc"),
                                  SourcePath(L"examples/demo/art/title.png"), iso_, error))
            << std::string(error.begin(), error.end());
        image_ = Bytes(iso_);
        MemoryImage source(image_);
        XdvdfsVolume volume;
        ASSERT_TRUE(FindXdvdfsVolume(source, volume));
        std::vector<DiscEntry> entries;
        std::wstring message;
        ASSERT_TRUE(ReadXdvdfsTree(source, volume, entries, message))
            << std::string(message.begin(), message.end());
        for (const DiscEntry& entry : entries)
            entries_[entry.path] = entry;
    }

    // Cuts a file out of the image by its entry: offset counts bytes from the start of image_, and
    // both ends of the range must lie inside it. An unknown path gives an empty vector.
    std::vector<std::uint8_t> FileOnDisc(const std::wstring& path) const {
        const auto found = entries_.find(path);
        if (found == entries_.end())
            return {};
        const auto start = image_.begin() + static_cast<std::ptrdiff_t>(found->second.offset);
        return std::vector<std::uint8_t>(start, start + static_cast<std::ptrdiff_t>(found->second.size));
    }

    IniTempFolder folder_;
    std::wstring iso_;
    std::vector<std::uint8_t> image_;
    std::map<std::wstring, DiscEntry> entries_;
};

TEST_F(DemoDisc, HoldsTheDiscFolderAndADefaultXbe) {
    for (const wchar_t* file : {L"readme.txt", L"media\\harbour.map", L"media\\lanternfall.pak",
                                L"media\\reef.map", L"media\\tides.txt"}) {
        EXPECT_EQ(FileOnDisc(file), Bytes(SourcePath(std::wstring(L"examples/demo/disc/") + file)))
            << std::string(file, file + wcslen(file));
    }
    // This must come before the lookup below: operator[] would insert a missing folder and so
    // alter the count checked at the end.
    ASSERT_TRUE(entries_.count(L"media"));
    EXPECT_TRUE(entries_[L"media"].folder);
    EXPECT_TRUE(entries_.count(L"default.xbe"));
    EXPECT_EQ(entries_.size(), 7u) << "five files, the media folder and default.xbe";
}

TEST_F(DemoDisc, ItsTitleImageIsTheDemoPicture) {
    // Declared before the images, so the apartment outlives everything the WIC decoding leaves in
    // this scope.
    ComApartment com;
    ArtImage title;
    ASSERT_TRUE(ReadXbeTitleImage(FileOnDisc(L"default.xbe"), title));
    ArtImage picture;
    ASSERT_TRUE(DecodeWithWic(Bytes(SourcePath(L"examples/demo/art/title.png")), picture));
    // Equal sizes are required, not just expected, because the loop below uses one index for both
    // pixel arrays.
    ASSERT_EQ(title.width, picture.width);
    ASSERT_EQ(title.height, picture.height);
    EXPECT_EQ(title.width, 128);
    // DXT1 keeps each 4 x 4 block to four colours: close to the picture on average (a block
    // with red, white and dark blue in it loses one of them).
    long long difference = 0;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        // The shifts pick the three colour bytes of a 32-bit pixel; the top byte is alpha and is
        // checked on its own below.
        for (int shift : {0, 8, 16}) {
            const int d = std::abs(static_cast<int>((title.pixels[i] >> shift) & 0xFF) -
                                   static_cast<int>((picture.pixels[i] >> shift) & 0xFF));
            difference += d;
        }
        EXPECT_EQ(title.pixels[i] >> 24, 0xFFu) << "opaque, pixel " << i;
    }
    // The division is by colour channels, three per pixel, and drops the fraction: an average
    // error of 5.9 becomes 5 and passes, while 6.0 fails.
    EXPECT_LT(difference / static_cast<long long>(picture.pixels.size() * 3), 6) << "average channel error";
}

TEST_F(DemoDisc, ItsDefaultXbeHasTheSha1TheDemoExpects) {
    Manifest demo;
    std::wstring error;
    ASSERT_TRUE(LoadManifest(SourcePath(L"examples/demo/launcher.ini"), demo, error));
    const std::wstring xbe = folder_.PathOf(L"default.xbe");
    const std::vector<std::uint8_t> bytes = FileOnDisc(L"default.xbe");
    {
        // FileSha1 takes a path, so the bytes go to a real file first. The handle shares nothing,
        // so this block has to close it before the file is opened again for hashing.
        OwnedHandle file(CreateFileW(xbe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file.Valid());
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    }
    EXPECT_EQ(FileSha1(xbe), demo.setup.game_sha1)
        << "the demo disc's default.xbe changed: set its SHA-1 as game_sha1 in examples/demo/launcher.ini";
}

}  // namespace
