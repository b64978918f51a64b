// The background picture in the window: its description, composition, the chooser's refusal.

#include <algorithm>

#include <gtest/gtest.h>

#include "app/background.h"
#include "app/paint.h"
#include "app/window_state.h"
#include "art/canvas.h"
#include "support/art_fixture.h"
#include "support/pe_fixture.h"
#include "window_fixture.h"

#include <objbase.h>

namespace {

// Art is decoded through WIC, which needs COM on the window's thread, as start-up provides.
class ComEnvironment : public ::testing::Environment {
public:
    // The apartment is entered on the thread that runs the tests, which is also the one that opens
    // each window and composes its picture.
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
};
// Initialising this constant registers the environment before main runs, so COM is ready ahead of
// the first test. GoogleTest takes ownership of the pointer, so nothing here deletes it.
const auto* const kCom = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

// Pixels are row by row, each 0xAARRGGBB. The width is widened before the multiplication, so the
// product is not computed in int.
std::vector<std::uint32_t> Solid(int width, int height, std::uint32_t pixel) {
    return std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, pixel);
}

// Being an ASSERT inside a void helper, a failed write marks the test as failed but returns only
// from here; the calling test carries on.
void WritePng(const IniTempFolder& folder, const std::wstring& name, int width, int height,
              std::uint32_t pixel) {
    // Several tests call this before anything else has been written to the folder, so the folder
    // itself is made first.
    folder.MakeFolder(L".");
    ASSERT_TRUE(
        WriteBinaryFile(folder.PathOf(name), EncodeImage("png", width, height, Solid(width, height, pixel))));
}

// The composed bitmap's pixels (0xAARRGGBB), or empty when there is none.
std::vector<std::uint32_t> BackgroundPixels(const TestWindow& window, int& width, int& height) {
    // GetObjectW fills a whole DIBSECTION only for a bitmap made as a DIB section; for other
    // bitmaps it returns the smaller BITMAP size. The size comparison is therefore what proves
    // that the pixels can be read directly. On the empty return, width and height keep the
    // caller's values.
    DIBSECTION section{};
    HBITMAP bitmap = window.state().background_bitmap.Get();
    if (!bitmap || GetObjectW(bitmap, sizeof(section), &section) != sizeof(section) || !section.dsBm.bmBits)
        return {};
    width = section.dsBm.bmWidth;
    height = section.dsBm.bmHeight;
    // The bits belong to the bitmap, so they are copied out: a vector taken earlier stays valid
    // after the window composes again. At 32 bits per pixel a row needs no padding, which is why
    // width * height values can be read in one run.
    const auto* bits = static_cast<const std::uint32_t*>(section.dsBm.bmBits);
    return {bits, bits + static_cast<std::size_t>(width) * height};
}

// A null pointer differs from the text "none": with a null appearance no user settings file is
// written at all, so the manifest's own background decides.
struct DescriptionCase {
    const char* name;
    const char* game;        // [game] lines after exe=
    const char* appearance;  // [appearance] background= of the user settings, or null
    const char* setup;       // a [setup] section, or null
    const wchar_t* description;
    bool picture;
};

class WindowBackgroundDescription : public testing::TestWithParam<DescriptionCase> {};

// Five views of one state must agree: the description, the label showing it, the bitmap, the brush
// made for painting, and HasBackgroundArt. Only art.png exists in the folder, so any other name in
// a case stands for a file that cannot be read.
TEST_P(WindowBackgroundDescription, TextAndPicture) {
    const DescriptionCase& c = GetParam();
    IniTempFolder folder;
    WritePng(folder, L"art.png", 64, 36, 0xFF3060C0);
    std::string ini = std::string("[game]\nexe=game.exe\n") + c.game + "\n";
    if (c.setup)
        ini += c.setup;
    // The user settings must be on disk before Open, because the description is checked straight
    // afterwards with no reload in between.
    if (c.appearance)
        folder.Write(L"launcher.user.ini", std::string("[appearance]\nbackground=") + c.appearance + "\n");
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", ini))) << window.error();
    EXPECT_EQ(window.state().background_description, c.description);
    EXPECT_EQ(TextOf(window.state().background_label), c.description);
    EXPECT_EQ(window.state().background_bitmap.Get() != nullptr, c.picture);
    EXPECT_EQ(window.state().background_brush.Get() != nullptr, c.picture);
    EXPECT_EQ(HasBackgroundArt(window.state()), c.picture);
}

// The user's choice wins over the manifest, and an unreadable choice does not fall back to
// readable game art. In "missing.png|art.png" the second candidate is used because the first is
// absent. GameArtAfterSetup and NoArtOnThisDisc differ only in the [setup] section, whose
// done_when file does not exist here, so the art may still arrive. The names become part of the
// test names and so must be alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowBackgroundDescription,
    testing::Values(
        DescriptionCase{"UserNone", "background=art.png", "NoNe", nullptr, L"Background: none", false},
        DescriptionCase{"UserPicture", "background=none", "art.png", nullptr, L"Background: art.png", true},
        DescriptionCase{"UserUnreadable", "background=art.png", "sky.png", nullptr,
                        L"Background: cannot read sky.png", false},
        DescriptionCase{"GameArtNone", "background=none", nullptr, nullptr, L"Background: none", false},
        DescriptionCase{"GameArt", "background=missing.png|art.png", nullptr, nullptr,
                        L"Background: game art", true},
        DescriptionCase{"GameArtAfterSetup", "background=missing.png", nullptr,
                        "[setup]\ngame_dir=game\ndone_when=game\\default.xbe\n",
                        L"Background: game art (after setup)", false},
        DescriptionCase{"NoArtOnThisDisc", "background=missing.png", nullptr, nullptr,
                        L"Background: none (no art on this disc)", false}),
    [](const testing::TestParamInfo<DescriptionCase>& info) { return std::string(info.param.name); });

TEST(WindowBackground, ComposedPictureWithPanelsAndLogo) {
    IniTempFolder folder;
    // Plain white art stays white however it is scaled, so each expected value below comes from
    // shading, panels or the logo alone.
    WritePng(folder, L"art.png", 72, 40, 0xFFFFFFFF);
    WritePng(folder, L"logo.png", 40, 20, 0xFFFF0000);
    TestWindow window;
    ASSERT_TRUE(window.Open(
        folder.Write(L"launcher.ini", "[game]\nexe=game.exe\nbackground=art.png\nlogo=logo.png\n")))
        << window.error();
    MainWindow& w = window.state();
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = BackgroundPixels(window, width, height);
    ASSERT_FALSE(pixels.empty());
    const SIZE client = window.ClientSize();
    EXPECT_EQ(width, client.cx);
    EXPECT_EQ(height, client.cy);
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; };

    // The navigation list leaves room for the logo: 28 units for its one page.
    EXPECT_EQ(window.Rect(w.navigation).bottom - window.Rect(w.navigation).top, 28);
    const RECT& panel = w.content_panel;
    // A RECT excludes its right and bottom edges, so right - 1 and bottom - 1 address the last
    // border pixel. This point lies on the left border, five rows below the corner.
    EXPECT_EQ(at(panel.left, panel.top + 5), kPanelBorder);
    EXPECT_EQ(at(panel.right - 1, panel.bottom - 1), kPanelBorder);
    const int mid = (panel.top + panel.bottom) / 2;
    // Shading happens in two steps: the row's own shade first, 190 at this height, then the
    // panel's. A lower number is darker, so the content panel at 92 comes out darker than the
    // navigation panel at 140. Five pixels in from the left is clear of the border.
    EXPECT_EQ(at(panel.left + 5, mid), DarkenPixel(DarkenPixel(0xFFFFFFFF, 190), 92));
    EXPECT_EQ(at(w.navigation_panel.left + 1, mid), DarkenPixel(DarkenPixel(0xFFFFFFFF, 190), 140));
    EXPECT_EQ(at(2, 0), DarkenPixel(0xFFFFFFFF, 80)) << "the top edge at 31 %";

    // The logo box is there and the opaque red logo rests on its bottom, centred.
    const RECT& box = w.logo_box;
    // Without a logo the box is all zeros, so this stops the test before the pixel lookups use a
    // meaningless position. The box is also at least 40 units tall, the least room in which a logo
    // is shown.
    ASSERT_LT(box.left, box.right);
    ASSERT_GE(box.bottom - box.top, 40);
    EXPECT_EQ(at((box.left + box.right) / 2, box.bottom - 1), 0xFFFF0000u);
    EXPECT_NE(at((box.left + box.right) / 2, box.top - 1), 0xFFFF0000u);

    // Painting uses the picture: the statics and navigation list get the pattern brush.
    HDC dc = GetDC(w.background_label);
    // The colour handlers are called directly with a borrowed DC instead of through a paint
    // message. The text colour is read back from that DC before the list's handler uses it too.
    EXPECT_EQ(StaticColors(w, dc, w.background_label), w.background_brush.Get());
    EXPECT_EQ(GetTextColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(NavigationListColors(w, dc, w.navigation), w.background_brush.Get());
    ReleaseDC(w.background_label, dc);
}

TEST(WindowBackground, ChoosingStoresAReadableImage) {
    IniTempFolder folder;
    WritePng(folder, L"sky.png", 30, 20, 0xFF204080);
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", "[game]\nexe=game.exe\nbackground=none\n")))
        << window.error();
    // Starting from none proves that the bitmap found at the end came from the choice.
    EXPECT_EQ(window.state().background_bitmap.Get(), nullptr);
    ASSERT_TRUE(UseChosenBackground(window.state(), folder.PathOf(L"sky.png")));
    // The choice reaches the user's file at once, without a Save, and as the full path. The
    // description shows only the file name.
    EXPECT_EQ(StoredValue(folder.PathOf(L"launcher.user.ini"), L"appearance", L"background"),
              folder.PathOf(L"sky.png"));
    EXPECT_EQ(window.state().background_description, L"Background: sky.png");
    EXPECT_NE(window.state().background_bitmap.Get(), nullptr);
}

TEST(WindowBackground, ChoosingAnUnreadableFileIsRefusedAndNotStored) {
    IniTempFolder folder;
    folder.Write(L"broken.png", "not a picture at all");
    WritePng(folder, L"art@2x.png", 8, 8, 0xFF000000);  // readable, but "@2x.png" reads as a crop
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", "[game]\nexe=game.exe\ntitle=Reef\n")))
        << window.error();
    for (const std::wstring name : {L"broken.png", L"art@2x.png"}) {
        const std::wstring path = folder.PathOf(name);
        // A message box blocks its caller until it is dismissed, so the answerer must exist before
        // the call. A fresh one for each file keeps the first box's text from satisfying the
        // second check.
        MessageBoxAnswerer box(L"Reef");
        EXPECT_FALSE(UseChosenBackground(window.state(), path));
        EXPECT_EQ(box.text(), L"Cannot read this image:\n" + path);
        EXPECT_EQ(StoredValue(folder.PathOf(L"launcher.user.ini"), L"appearance", L"background"),
                  L"<absent>");
        EXPECT_EQ(window.state().background_bitmap.Get(), nullptr);
    }
}

TEST(WindowBackground, ArtOfTheClientSizeAndAPanelPartlyOutside) {
    IniTempFolder folder;
    TestWindow window;
    folder.MakeFolder(L".");
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", "[game]\nexe=game.exe\nbackground=none\n")))
        << window.error();
    // The picture must match the client area exactly, so the window is opened without art first
    // and its size measured before the file is made.
    const SIZE client = window.ClientSize();
    // A picture exactly the client size with a distinct value in every column: after
    // composing, a pixel outside every panel is the original shaded by its row only.
    std::vector<std::uint32_t> columns(static_cast<std::size_t>(client.cx) * client.cy);
    // Red holds the low eight bits of the column and green the rest: column 700 is 2 * 256 + 188,
    // giving 0xFFBC0200.
    for (int y = 0; y < client.cy; ++y)
        for (int x = 0; x < client.cx; ++x)
            columns[static_cast<std::size_t>(y) * client.cx + x] =
                0xFF000000u | (x & 255) << 16 | (x >> 8) << 8;
    // PNG is lossless and no scaling is needed at this size, so the composed pixels can be
    // compared exactly.
    ASSERT_TRUE(
        WriteBinaryFile(folder.PathOf(L"exact.png"), EncodeImage("png", client.cx, client.cy, columns)));
    ASSERT_TRUE(UseChosenBackground(window.state(), folder.PathOf(L"exact.png")));
    MainWindow& w = window.state();
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels = BackgroundPixels(window, width, height);
    ASSERT_EQ(width, client.cx);
    const int x = client.cx - 2;  // right of the content panel
    const int y = (w.content_panel.top + w.content_panel.bottom) / 2;
    EXPECT_EQ(pixels[static_cast<std::size_t>(y) * width + x],
              DarkenPixel(columns[static_cast<std::size_t>(y) * width + x], 190));

    // A navigation panel reaching past the left and top edges is darkened only inside.
    w.navigation_panel = {-50, -50, 20, 30};
    // Composing directly, without a layout pass, keeps the rectangle set above. The pixels must
    // then be fetched again, since the earlier vector is a copy.
    ComposeBackground(window.state());
    pixels = BackgroundPixels(window, width, height);
    ASSERT_FALSE(pixels.empty());
    // Point (5, 10) lies inside the rectangle, which ends at x 20 and y 30, so it gets both
    // shades. Point (5, 40) lies below it and gets the row shade only.
    EXPECT_EQ(pixels[10 * width + 5],
              DarkenPixel(DarkenPixel(columns[10 * width + 5],
                                      RowShade(10, height, w.content_panel.top, w.content_panel.bottom)),
                          140));
    EXPECT_EQ(pixels[40 * width + 5],
              DarkenPixel(columns[40 * width + 5],
                          RowShade(40, height, w.content_panel.top, w.content_panel.bottom)));
}

TEST(WindowBackground, ADpiChangeComposesForTheNewClientSize) {
    IniTempFolder folder;
    WritePng(folder, L"art.png", 64, 36, 0xFF806040);
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", "[game]\nexe=game.exe\nbackground=art.png\n")))
        << window.error();
    RECT suggested{};
    GetWindowRect(window.hwnd(), &suggested);
    // Going to 150 % and back covers both growing and shrinking. The navigation row of 28 units
    // becomes 28 * 144 / 96 = 42 pixels, then 28 again.
    for (const int dpi : {144, 96}) {
        // SendMessageW to a window of the same thread returns only after its procedure has run, so
        // the new picture can be read at once.
        SendMessageW(window.hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        const SIZE client = window.ClientSize();
        int width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = BackgroundPixels(window, width, height);
        ASSERT_FALSE(pixels.empty()) << dpi;
        EXPECT_EQ(width, client.cx) << dpi;
        EXPECT_EQ(height, client.cy) << dpi;
        const RECT& panel = window.state().content_panel;
        EXPECT_EQ(pixels[static_cast<std::size_t>(panel.top) * width + panel.left + 3], kPanelBorder) << dpi;
        EXPECT_EQ(window.Rect(window.state().navigation).bottom - window.Rect(window.state().navigation).top,
                  MulDiv(28, dpi, 96));
    }
}

}  // namespace

namespace {

TEST(WindowBackground, NoLogoWhenTheRoomUnderTheListIsTooSmall) {
    // Seventeen pages: the list is as tall as the pages, so fewer than 40 units stay below it.
    IniTempFolder folder;
    WritePng(folder, L"art.png", 72, 40, 0xFFFFFFFF);
    WritePng(folder, L"logo.png", 40, 20, 0xFFFF0000);
    std::string ini = "[game]\nexe=game.exe\nbackground=art.png\nlogo=logo.png\n";
    // Each setting has a group of its own and so a page of its own; with the one page that is
    // always there this makes 17, and a list 28 * 17 = 476 units tall.
    for (int i = 0; i < 16; ++i)
        ini += "[setting.s" + std::to_string(i) + "]\ntype=bool\ngroup=Group " + std::to_string(i) +
               "\nlabel=Option\nenv=S" + std::to_string(i) + "\n";
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", ini))) << window.error();
    MainWindow& w = window.state();
    ASSERT_EQ(w.page_count, 17);
    EXPECT_EQ(window.Rect(w.navigation).bottom - window.Rect(w.navigation).top, 28 * 17);
    // An all-zero box is how the window records that no logo is drawn.
    EXPECT_EQ(w.logo_box.left, 0);
    EXPECT_EQ(w.logo_box.top, 0);
    EXPECT_EQ(w.logo_box.right, 0);
    EXPECT_EQ(w.logo_box.bottom, 0);
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = BackgroundPixels(window, width, height);
    ASSERT_FALSE(pixels.empty()) << "the picture is there, only the logo is left out";
    // Shaded white art is only ever grey, so a single pure red pixel anywhere would have to come
    // from the logo.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFFFF0000u), 0);
}

TEST(WindowBackground, ANewPictureOfTheSameSizeIsComposedAfresh) {
    // The cover-scaled canvas is kept for its client size only until new art is loaded.
    IniTempFolder folder;
    WritePng(folder, L"red.png", 40, 30, 0xFFFF0000);
    WritePng(folder, L"blue.png", 40, 30, 0xFF0000FF);
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", "[game]\nexe=game.exe\nbackground=none\n")))
        << window.error();
    const SIZE client = window.ClientSize();
    // Both pictures are 40 by 30 and the client size does not change, so a canvas kept by size
    // alone would still show red on the second pass.
    for (const auto& [name, colour] : {std::pair{L"red.png", 0xFFFF0000u}, {L"blue.png", 0xFF0000FFu}}) {
        ASSERT_TRUE(UseChosenBackground(window.state(), folder.PathOf(name)));
        ASSERT_EQ(window.ClientSize().cx, client.cx) << "the same client size";
        int width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = BackgroundPixels(window, width, height);
        ASSERT_FALSE(pixels.empty());
        const int y = (window.state().content_panel.top + window.state().content_panel.bottom) / 2;
        EXPECT_EQ(pixels[static_cast<std::size_t>(y) * width + width - 2], DarkenPixel(colour, 190))
            << testing::PrintToString(std::wstring(name));
    }
}

}  // namespace
