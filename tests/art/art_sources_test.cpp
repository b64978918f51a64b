#include <objbase.h>

#include <gtest/gtest.h>

#include "art/canvas.h"
#include "art/sources_win.h"
#include "art/wic_win.h"
#include "manifest/manifest.h"
#include "support/art_fixture.h"
#include "support/ini_fixture.h"
#include "support/pe_fixture.h"

namespace {

// WIC needs COM on the test thread for the whole run: the factory is kept for the process.
class ComEnvironment : public ::testing::Environment {
public:
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
};
const auto* const kCom = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

class ArtSources : public ::testing::Test {
protected:
    ArtSources() {
        manifest_.root = folder_.path();
        manifest_.setup.game_dir = L"game";
    }

    std::wstring Write(const std::wstring& relative, const Bytes& bytes) {
        const std::wstring path = folder_.PathOf(relative);
        const std::size_t slash = relative.find_last_of(L'\\');
        if (slash != std::wstring::npos)
            folder_.MakeFolder(relative.substr(0, slash));
        EXPECT_TRUE(WriteBinaryFile(path, bytes)) << "writing fixture";
        return path;
    }

    Bytes Png(int width, int height) {
        const Bytes png = EncodeImage("png", width, height, RampPixels(width, height));
        EXPECT_FALSE(png.empty()) << "PNG encoder";
        return png;
    }

    IniTempFolder folder_;
    Manifest manifest_;
};

TEST_F(ArtSources, EveryOrdinaryFormatThroughWic) {
    const std::vector<std::uint32_t> ramp = RampPixels(24, 16);
    for (const char* format : {"png", "jpeg", "bmp", "gif", "tiff"}) {
        const Bytes bytes = EncodeImage(format, 24, 16, ramp);
        ASSERT_FALSE(bytes.empty()) << format << " encoder";
        ArtImage image;
        ASSERT_TRUE(DecodeWithWic(bytes, image)) << format;
        EXPECT_EQ(image.width, 24) << format;
        EXPECT_EQ(image.height, 16) << format;
        EXPECT_EQ(image.pixels.size(), 24u * 16u) << format;
        EXPECT_EQ(image.pixels[0] >> 24, 0xFFu) << format << " is opaque";
        const std::string lossless = format;
        if (lossless == "png" || lossless == "bmp" || lossless == "tiff") {
            EXPECT_EQ(image.pixels, ramp) << format;
        }
    }
}

TEST_F(ArtSources, WicRefusesTooLargeAndGarbage) {
    ArtImage image;
    EXPECT_FALSE(DecodeWithWic(Png(16385, 1), image)) << "16385 wide";
    EXPECT_FALSE(DecodeWithWic(Png(1, 16385), image)) << "16385 high";
    EXPECT_TRUE(DecodeWithWic(Png(16384, 1), image));
    EXPECT_EQ(image.width, 16384);
    EXPECT_FALSE(DecodeWithWic(Bytes(64, 0x5A), image));
    EXPECT_FALSE(DecodeWithWic(Bytes{}, image));
}

TEST_F(ArtSources, CropPartOfASource) {
    Write(L"art.png", Png(64, 64));
    struct Case {
        const wchar_t* source;
        bool ok;
        int width, height, x, y;
    };
    const Case cases[] = {
        {L"art.png@10,20,100,50", true, 54, 44, 10, 20},
        {L"art.png@0,0,0,0", true, 64, 64, 0, 0},
        {L"art.png", true, 64, 64, 0, 0},
        {L"  art.png @ 1, 2, 3, 4", true, 3, 4, 1, 2},
        {L"art.png@10,20,100", false, 0, 0, 0, 0},
        {L"art.png@1,2,3,4,5", false, 0, 0, 0, 0},
        {L"{root}\\art.png@5,5,5,5", true, 5, 5, 5, 5},
    };
    const std::vector<std::uint32_t> ramp = RampPixels(64, 64);
    for (const Case& c : cases) {
        ArtImage image;
        ASSERT_EQ(LoadArtSource(manifest_, c.source, image), c.ok)
            << testing::PrintToString(std::wstring(c.source));
        if (!c.ok)
            continue;
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.pixels[0], ramp[c.y * 64 + c.x]);
    }
}

TEST_F(ArtSources, AtSignInAFolderNameIsPartOfThePath) {
    Write(L"Pics@Home\\art.png", Png(20, 10));
    ArtImage image;
    ASSERT_TRUE(LoadArtSource(manifest_, L"Pics@Home\\art.png", image));
    EXPECT_EQ(image.width, 20);
    // Only the first "@" can start a crop, and a "/" follows that one: the whole text is a path.
    EXPECT_FALSE(LoadArtSource(manifest_, L"Pics@Home/art.png@1,1,4,4", image));
    // "#" follows the same rule.
    Write(L"a#b\\art.png", Png(7, 7));
    ASSERT_TRUE(LoadArtSource(manifest_, L"a#b\\art.png", image));
    EXPECT_EQ(image.width, 7);
}

TEST_F(ArtSources, EntryFromContentPackageElseBzr2) {
    const Bytes png = Png(12, 6);
    Write(L"pack.bin", BuildStfs({{"title", png}}));
    ArtImage image;
    ASSERT_TRUE(LoadArtSource(manifest_, L"pack.bin#title", image));
    EXPECT_EQ(image.width, 12);

    const Bytes texture = TiledTexture(8, 4, false, [](int, int) { return Dxt1Block(0xF800, 0xF800, 0); });
    Write(L"pack2.bin",
          BuildBzr2({{"title", 1, 8, 4, 0, std::uint32_t(texture.size())}}, ZlibStream(texture)));
    ASSERT_TRUE(LoadArtSource(manifest_, L"pack2.bin#title", image));
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.pixels[0], 0xFFFF0000u);
    // A package member that is no image falls back to the BZR2 reading, which fails here.
    Write(L"pack3.bin", BuildStfs({{"title", Bytes(100, 1)}}));
    EXPECT_FALSE(LoadArtSource(manifest_, L"pack3.bin#title", image));
    EXPECT_FALSE(LoadArtSource(manifest_, L"pack.bin#other", image));
    // An entry name is 8-bit: anything else becomes "?".
    Write(L"pack4.bin", BuildStfs({{"t?tle", png}}));
    ASSERT_TRUE(LoadArtSource(manifest_, L"pack4.bin#t\u00eftle", image));
}

TEST_F(ArtSources, DefaultListFallsThroughToTheTitleImage) {
    const std::wstring list = L"{game_dir}\\nxeart|{game_dir}\\default.xbe";
    ArtImage image;
    EXPECT_FALSE(LoadFirstArt(manifest_, list, image));
    EXPECT_TRUE(image.Empty());

    Bytes blocks;
    for (int i = 0; i < 4; ++i)
        Append(blocks, Dxt1Block(0x07E0, 0x07E0, 0));
    Write(L"game\\default.xbe", BuildXbe({{"$$XTIMAGE", Xpr0Texture(0x0C, 3, 3, blocks), {}}}));
    ASSERT_TRUE(LoadFirstArt(manifest_, list, image));
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.pixels[0], 0xFF00FF00u);

    // The package's nxebg.jpg comes first when it is there.
    Write(L"game\\nxeart", BuildStfs({{"nxebg.jpg", EncodeImage("jpeg", 32, 18, RampPixels(32, 18))}}));
    ASSERT_TRUE(LoadFirstArt(manifest_, list, image));
    EXPECT_EQ(image.width, 32);
    // Empty pieces and blanks are skipped; an unreadable first piece moves on.
    ASSERT_TRUE(LoadFirstArt(manifest_, L" | missing.png ||  {game_dir}\\default.xbe ", image));
    EXPECT_EQ(image.width, 8);
}

TEST_F(ArtSources, FilesOf16MiBOrMoreAreNotRead) {
    Bytes png = Png(8, 8);
    Write(L"small.png", png);
    ArtImage image;
    ASSERT_TRUE(LoadArtSource(manifest_, L"small.png", image));
    png.resize(20 << 20, 0);  // the same picture with 20 MiB of padding after it
    const std::wstring big = Write(L"big.png", png);
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(ReadArtFile(big, bytes));
    EXPECT_FALSE(LoadArtSource(manifest_, L"big.png", image));
    png.resize(0x1000000 - 1);
    const std::wstring just_under = Write(L"under.png", png);
    EXPECT_TRUE(ReadArtFile(just_under, bytes));
    EXPECT_EQ(bytes.size(), 0x1000000u - 1);
    png.push_back(0);
    EXPECT_FALSE(ReadArtFile(Write(L"exact.png", png), bytes)) << "exactly 16 MiB";
    EXPECT_FALSE(ReadArtFile(folder_.PathOf(L"nothing.png"), bytes));
    EXPECT_FALSE(ReadArtFile(folder_.path(), bytes)) << "a folder";
}

TEST_F(ArtSources, FileStartingWithXbeMagicIsStillOfferedToTheImageDecoder) {
    // Every image format WIC knows begins with its own signature, so no decodable JPEG can
    // begin with "XBEH"; what can be shown is that such a file fails the XBE reader without
    // harm, and that the decoder is tried after it: an XBE with no title image falls through
    // to the decoder, which refuses it, and the whole source fails quietly.
    Bytes not_xbe{'X', 'B', 'E', 'H'};
    Append(not_xbe, EncodeImage("jpeg", 16, 16, RampPixels(16, 16)));
    Write(L"odd.jpg", not_xbe);
    ArtImage image;
    EXPECT_FALSE(LoadArtSource(manifest_, L"odd.jpg", image));
    // The same JPEG without the four bytes decodes through the same path.
    Write(L"plain.jpg", Bytes(not_xbe.begin() + 4, not_xbe.end()));
    ASSERT_TRUE(LoadArtSource(manifest_, L"plain.jpg", image));
    EXPECT_EQ(image.width, 16);
}

TEST_F(ArtSources, ALargePictureIsDecodedOnlyAtTheBound) {
    // As wide as a picture may be: only the bound's cover is ever made, never 16384 by 2048.
    Write(L"wide.png", StreamedPng(16384, 2048));
    const ArtBound screen{1280, 1024, true};
    ArtImage image;
    ASSERT_TRUE(LoadArtSource(manifest_, L"wide.png", image, screen));
    EXPECT_EQ(image.width, 8192);
    EXPECT_EQ(image.height, 1024);
    EXPECT_EQ(image.pixels.size(), 8192u * 1024u);
    // Fitting (the logo) halves it again; the crop is taken in the picture's own pixels first.
    ASSERT_TRUE(LoadArtSource(manifest_, L"wide.png", image, {1280, 1024, false}));
    EXPECT_EQ(image.width, 1280);
    EXPECT_EQ(image.height, 160);
    ASSERT_TRUE(LoadArtSource(manifest_, L"wide.png@4096,1024,2048,4096", image, screen));
    EXPECT_EQ(image.width, 2048) << "2048 by 1024 after the crop, which covers the bound already";
    EXPECT_EQ(image.height, 1024);
    EXPECT_EQ(image.pixels[0], 0xFF408003u);
    ASSERT_TRUE(LoadArtSource(manifest_, L"wide.png@4096,1024,2048,4096", image, {1280, 1024, false}));
    EXPECT_EQ(image.width, 1280);
    EXPECT_EQ(image.height, 640);
    // Its first pixel is the crop's corner: (4096, 1024) is RGB(64, 128, 1 ^ 2).
    EXPECT_EQ(image.pixels[0], 0xFF408003u);
    // Without a bound the whole picture is made, as before.
    ASSERT_TRUE(LoadArtSource(manifest_, L"wide.png@0,0,0,0", image));
    EXPECT_EQ(image.width, 16384);
    EXPECT_EQ(image.height, 2048);
}

TEST_F(ArtSources, BoundedDecodingIsTheCropScaled) {
    // Scaled while decoding or decoded whole, cut and scaled afterwards: the same pixels.
    Write(L"art.png", Png(64, 48));
    ArtImage whole;
    ASSERT_TRUE(LoadArtSource(manifest_, L"art.png", whole));
    struct Case {
        const wchar_t* source;
        ArtCrop crop;
        ArtBound bound;
        int width, height;
    };
    const Case cases[] = {
        {L"art.png", {}, {16, 16, true}, 22, 16},
        {L"art.png", {}, {16, 16, false}, 16, 12},
        {L"art.png@10,20,40,30", {10, 20, 40, 30}, {10, 10, true}, 15, 10},  // 40 by 28 after the crop
        {L"art.png@56,40,100,100", {56, 40, 100, 100}, {2, 2, false}, 2, 2},
        {L"art.png@0,0,0,0", {}, {100, 100, true}, 64, 48},
    };
    for (const Case& c : cases) {
        const std::string what = testing::PrintToString(std::wstring(c.source));
        ArtImage image;
        ASSERT_TRUE(LoadArtSource(manifest_, c.source, image, c.bound)) << what;
        EXPECT_EQ(image.width, c.width) << what;
        EXPECT_EQ(image.height, c.height) << what;
        ArtImage expected = whole;
        CropArt(expected, c.crop.x, c.crop.y, c.crop.width, c.crop.height);
        if (expected.width != c.width || expected.height != c.height)
            expected = ScaleArt(expected, c.width, c.height);
        EXPECT_EQ(image.pixels, expected.pixels) << what;
    }
}

TEST_F(ArtSources, TitleImagesAreShrunkToTheBoundToo) {
    Bytes blocks;
    for (int i = 0; i < 16; ++i)
        Append(blocks, Dxt1Block(0x07E0, 0x07E0, 0));
    Write(L"default.xbe", BuildXbe({{"$$XTIMAGE", Xpr0Texture(0x0C, 4, 4, blocks), {}}}));
    ArtImage image;
    ASSERT_TRUE(LoadArtSource(manifest_, L"default.xbe", image, {4, 4, true}));
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 4);
    EXPECT_EQ(image.pixels[0], 0xFF00FF00u);
    ASSERT_TRUE(LoadArtSource(manifest_, L"default.xbe@8,0,8,16", image, {4, 4, false}));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 4);
}

TEST_F(ArtSources, ScaleArtSizes) {
    ArtImage image;
    ASSERT_TRUE(DecodeWithWic(Png(10, 5), image));
    const ArtImage bigger = ScaleArt(image, 40, 20);
    EXPECT_EQ(bigger.width, 40);
    EXPECT_EQ(bigger.height, 20);
    EXPECT_EQ(bigger.pixels.size(), 800u);
    const ArtImage smaller = ScaleArt(image, 3, 2);
    EXPECT_EQ(smaller.width, 3);
    EXPECT_EQ(smaller.height, 2);
    EXPECT_TRUE(ScaleArt(image, 0, 5).Empty());
    EXPECT_TRUE(ScaleArt(ArtImage{}, 5, 5).Empty());
    const ArtImage same = ScaleArt(image, 10, 5);
    EXPECT_EQ(same.pixels, image.pixels);
}

}  // namespace
