// The drawn controller and the widget's scene: pixels that tell the schemes, the lit states and the
// two colour sets apart.

#include <windows.h>
// GDI+ needs the Windows types first.
#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/pad_draw.h"
#include "input/pad_layout.h"

namespace {

// A width by height picture in a 32-bit top-down bitmap, with GDI+ started.
template <int W, int H>
class Picture : public ::testing::Test {
protected:
    static constexpr int kWidth = W, kHeight = H;
    static void SetUpTestSuite() {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
    }
    static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(token); }

    void SetUp() override {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = W;
        info.bmiHeader.biHeight = -H;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels), nullptr, 0);
        old = SelectObject(dc, bitmap);
    }
    void TearDown() override {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void Fill(COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all{0, 0, W, H};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    // A pixel as 0xRRGGBB.
    std::uint32_t Pixel(int x, int y) const {
        GdiFlush();
        return pixels[y * W + x] & 0xFFFFFF;
    }

    static inline ULONG_PTR token = 0;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    std::uint32_t* pixels = nullptr;
};

// A 400 by 256 picture: one unit of the controller is 4 pixels, with no offset.
class Controller : public Picture<400, 256> {
protected:
    void Draw(int highlight, std::uint32_t pressed, bool velmark, bool background = false) {
        Fill(RGB(255, 255, 255));
        DrawController(dc, RECT{0, 0, 400, 256}, highlight, pressed, velmark, background);
        GdiFlush();
    }
    // The colour at a point given in controller units, as 0xRRGGBB.
    std::uint32_t At(double x, double y) const {
        return Pixel(static_cast<int>(x * 4), static_cast<int>(y * 4));
    }
};

constexpr std::uint32_t kDark = 0x232529, kHighlight = 0x4CA6FF, kBody = 0x3A3D42, kWhite = 0xFFFFFF;

TEST_F(Controller, XboxHasWhiteAndBlackButtonsAndNoBumpers) {
    Draw(-1, 0, false);
    EXPECT_EQ(At(68.5, 33), 0xEEEEEEu) << "white button";
    EXPECT_EQ(At(83.5, 33), 0x101010u) << "black button";
    EXPECT_EQ(At(12, 11), kWhite) << "no bumper";
    EXPECT_EQ(At(27, 4), kDark) << "left trigger";
    EXPECT_EQ(At(50, 17), kDark) << "centre button";
    EXPECT_EQ(At(50, 35), kBody) << "body";
}

TEST_F(Controller, VelmarkHasBumpersAndNoWhiteOrBlackButtons) {
    Draw(-1, 0, true);
    EXPECT_EQ(At(68.5, 33), kBody);
    EXPECT_EQ(At(83.5, 33), kBody);
    EXPECT_EQ(At(12, 11), kDark) << "left bumper";
    EXPECT_EQ(At(88, 11), kDark) << "right bumper";
    Draw(FindPadElement(L"left_bumper"), PadBit(L"right_bumper"), true);
    EXPECT_EQ(At(12, 11), kHighlight);
    EXPECT_EQ(At(88, 11), kHighlight);
}

TEST_F(Controller, LitPositions) {
    struct Case {
        const wchar_t* element;
        double x, y;  // a point that only this element lights
        std::uint32_t idle;
    };
    const Case cases[] = {
        {L"left_trigger", 27, 4, kDark},
        {L"right_trigger", 73, 4, kDark},
        {L"back", 44, 25.6, kDark},
        {L"start", 55.7, 25.6, kDark},
        {L"dpad_up", 38, 36, kDark},
        {L"dpad_down", 38, 48, kDark},
        {L"dpad_left", 32, 42, kDark},
        {L"dpad_right", 44, 42, kDark},
        {L"a", 76, 30.5 + 4.4, kBody},  // the ring below the button
        {L"y", 76, 19.5 - 4.4, kBody},
        {L"left_stick_up", 23, 26 - 10.5, kBody},      // the arrow above the stick
        {L"right_stick_right", 62 + 10.5, 42, kBody},  // the arrow right of the stick
        {L"white", 68.5, 33 + 3.1, kBody},             // the ring around the button
        {L"black", 83.5 - 3.1, 33, kBody},
    };
    for (const Case& c : cases) {
        Draw(-1, 0, false);
        EXPECT_EQ(At(c.x, c.y), c.idle) << std::hex << At(c.x, c.y);
        Draw(-1, PadBit(c.element), false);
        EXPECT_EQ(At(c.x, c.y), kHighlight) << "pressed: " << std::hex << At(c.x, c.y);
        Draw(FindPadElement(c.element), 0, false);
        EXPECT_EQ(At(c.x, c.y), kHighlight) << "highlighted";
    }
}

TEST_F(Controller, AStickClickLightsTheWholeStickButNoArrow) {
    Draw(-1, 0, false);
    EXPECT_EQ(At(23, 26), kDark) << "centre";
    EXPECT_EQ(At(23, 26 - 5.3), 0x52565Du) << "ring";
    Draw(-1, PadBit(L"left_stick_click"), false);
    EXPECT_EQ(At(23, 26), 0x7DC0FFu);
    EXPECT_EQ(At(23, 26 - 5.3), kHighlight);
    EXPECT_EQ(At(23, 26 - 10.5), kBody) << "no arrow";
    EXPECT_EQ(At(62, 42), kDark) << "the other stick stays dark";
}

TEST_F(Controller, TheBodyOutlineFollowsTheBackground) {
    // Just above the body's top edge (y 12): only the outline, 1.2 units each side, reaches there.
    Draw(-1, 0, false, false);
    EXPECT_EQ(At(50, 11.1), 0x222428u) << std::hex << At(50, 11.1);
    Draw(-1, 0, false, true);
    EXPECT_EQ(At(50, 11.1), 0x9A9FA6u) << std::hex << At(50, 11.1);
    EXPECT_EQ(At(50, 35), kBody) << "the fill is the same over a background picture";
}

// Two neighbouring pixels across a panel's edge: (x, y) and (x + dx, y + dy).
struct Edge {
    int x, y, dx, dy;
};

// The widget's panels, titles and captions, at 96 DPI on a widget 868 units wide.
class PadScenePaint : public Picture<868, 380> {
protected:
    PadScene Scene(bool background) const {
        PadScene scene;
        scene.width = kWidth;
        scene.dpi = 96;
        scene.font = font;
        scene.background = background;
        scene.captions = {{FindPadElement(L"start"), L"Pause menu"},
                          {FindPadElement(L"dpad_up"), L"Forward"}};
        return scene;
    }
    // The scene over white (no background picture) or over black (a background picture).
    void Paint(bool background) {
        Fill(background ? RGB(0, 0, 0) : RGB(255, 255, 255));
        PaintPadScene(dc, Scene(background));
    }
    std::uint32_t Darkest(const Edge& e) const {
        return std::min(Pixel(e.x, e.y), Pixel(e.x + e.dx, e.y + e.dy));
    }
    std::uint32_t Brightest(const Edge& e) const {
        return std::max(Pixel(e.x, e.y), Pixel(e.x + e.dx, e.y + e.dy));
    }
    // The painted pixels of `r` against `text` drawn alone there over `under` with the given
    // colour and flags. Replaces the picture.
    void ExpectText(COLORREF under, COLORREF colour, const std::wstring& text, RECT r, UINT flags) {
        std::vector<std::uint32_t> painted;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                painted.push_back(Pixel(x, y));
        Fill(under);
        HGDIOBJ old_font = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, colour);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
        SelectObject(dc, old_font);
        const std::uint32_t plain = (GetRValue(under) << 16) | (GetGValue(under) << 8) | GetBValue(under);
        int differing = 0, inked = 0;
        std::size_t i = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x, ++i) {
                differing += painted[i] != Pixel(x, y);
                inked += Pixel(x, y) != plain;
            }
        }
        EXPECT_GT(inked, 0) << "the text leaves marks";
        EXPECT_EQ(differing, 0) << std::string(text.begin(), text.end());
    }

    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
};

TEST_F(PadScenePaint, TheControllerIsCentredInItsRectangle) {
    // 600 by 256 pixels at (10, 20): the height gives 4 pixels a unit, so the 400 pixels of
    // the controller's width start 100 pixels in.
    Fill(RGB(255, 255, 255));
    DrawController(dc, RECT{10, 20, 610, 276}, -1, 0, false, false);
    const auto at = [this](double x, double y) {
        return Pixel(110 + static_cast<int>(x * 4), 20 + static_cast<int>(y * 4));
    };
    EXPECT_EQ(at(50, 17), kDark) << "centre button";
    EXPECT_EQ(at(27, 4), kDark) << "left trigger";
    EXPECT_EQ(at(50, 35), kBody);
    EXPECT_EQ(at(12, 11), kWhite) << "no bumper under the xbox naming";
    EXPECT_EQ(Pixel(105, 150), kWhite) << "left of the controller";
    EXPECT_EQ(Pixel(515, 150), kWhite) << "right of the controller";
}

TEST_F(PadScenePaint, WithoutABackgroundPicture) {
    Paint(false);
    // Panels: light grey with a grey outline; the D-pad's is 0..200 by 72..210. The outline
    // runs half a pixel inside the edge: where its pixels fall is the renderer's rounding.
    EXPECT_EQ(Pixel(100, 200), 0xF6F6F6u) << std::hex << Pixel(100, 200);
    for (const Edge& edge :
         {Edge{0, 140, 1, 0}, Edge{199, 140, 1, 0}, Edge{100, 72, 0, 1}, Edge{100, 209, 0, 1}})
        EXPECT_EQ(Darkest(edge), 0xD6D6D6u) << edge.x << "," << edge.y;
    EXPECT_EQ(Pixel(0, 72), kWhite) << "a rounded corner";
    EXPECT_EQ(Pixel(768, 350), 0xF6F6F6u) << "the right stick's panel";
    EXPECT_EQ(Pixel(100, 215), kWhite) << "between two panels";
    // Titles and captions in the system colours; a direction shows its own caption.
    ExpectText(RGB(255, 255, 255), GetSysColor(COLOR_WINDOWTEXT), L"D-pad", RECT{2, 54, 200, 70},
               DT_NOPREFIX | DT_SINGLELINE | DT_BOTTOM);
    Paint(false);
    ExpectText(RGB(255, 255, 255), GetSysColor(COLOR_GRAYTEXT), L"Pause menu", RECT{438, 0, 534, 17},
               DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_CENTER);
    Paint(false);
    ExpectText(RGB(0xF6, 0xF6, 0xF6), GetSysColor(COLOR_GRAYTEXT), L"Up", RECT{56, 78, 144, 95},
               DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_CENTER);
}

TEST_F(PadScenePaint, OverABackgroundPicture) {
    Paint(true);
    // Translucent white panels: 0x22 of white over black.
    EXPECT_EQ(Pixel(100, 200), 0x222222u) << std::hex << Pixel(100, 200);
    EXPECT_EQ(Pixel(100, 215), 0x000000u) << "between two panels";
    const std::uint32_t outline = Brightest(Edge{0, 140, 1, 0});
    EXPECT_GT(outline & 0xFF, 0x22u) << "the outline is brighter than the fill: " << std::hex << outline;
    // Near-white texts.
    ExpectText(RGB(0, 0, 0), RGB(240, 240, 240), L"Right stick", RECT{670, 220, 868, 236},
               DT_NOPREFIX | DT_SINGLELINE | DT_BOTTOM);
    Paint(true);
    ExpectText(RGB(0, 0, 0), RGB(200, 200, 200), L"Pause menu", RECT{438, 0, 534, 17},
               DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_CENTER);
    Paint(true);
    ExpectText(RGB(0x22, 0x22, 0x22), RGB(200, 200, 200), L"Up", RECT{56, 78, 144, 95},
               DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_CENTER);
}

// A caption too long for its cell ends in an ellipsis and starts at the cell's left edge; a
// first letter that reaches left of that (the j of an italic font) keeps its tail.
TEST_F(PadScenePaint, ACaptionAsWideAsItsCellKeepsItsFirstLettersOverhang) {
    LOGFONTW italic{};
    italic.lfHeight = -16;
    italic.lfItalic = TRUE;
    lstrcpyW(italic.lfFaceName, L"Segoe UI");
    HFONT own = CreateFontIndirectW(&italic);
    ASSERT_NE(own, nullptr);
    // How far the j's ink reaches left of where it is drawn, unclipped.
    Fill(RGB(255, 255, 255));
    HGDIOBJ old_font = SelectObject(dc, own);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutW(dc, 100, 200, L"j", 1);
    SelectObject(dc, old_font);
    int overhang = 0;
    for (int x = 90; x < 100 && overhang == 0; ++x)
        for (int y = 200; y < 230; ++y)
            if (Pixel(x, y) != kWhite) {
                overhang = 100 - x;
                break;
            }
    ASSERT_GT(overhang, 0) << "this font's j does not reach left of its place: nothing to show";

    PadScene scene = Scene(false);
    scene.font = own;
    scene.captions = {{FindPadElement(L"start"), L"jjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjj"}};
    Fill(RGB(255, 255, 255));
    PaintPadScene(dc, scene);
    DeleteObject(own);
    // The start position's cell is 438..534 by 0..17 (see WithoutABackgroundPicture).
    int inked = 0;
    for (int x = 438 - overhang; x < 438; ++x)
        for (int y = 0; y < 17; ++y)
            inked += Pixel(x, y) != kWhite;
    EXPECT_GT(inked, 0) << "the first j's tail is cut at the cell's edge";
}

}  // namespace
