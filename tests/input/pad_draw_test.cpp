// The drawn controller: a few pixels that tell the schemes and the lit states apart.

#include <windows.h>
// GDI+ needs the Windows types first.
#include <gdiplus.h>

#include <cstdint>

#include <gtest/gtest.h>

#include "input/pad_draw.h"
#include "input/pad_layout.h"

namespace {

// A 400 by 256 picture: one unit of the controller is 4 pixels, with no offset.
class Controller : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
    }
    static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(token); }

    void SetUp() override {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = 400;
        info.bmiHeader.biHeight = -256;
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
    void Draw(int highlight, std::uint32_t pressed, bool velmark, bool background = false) {
        RECT fill{0, 0, 400, 256};
        FillRect(dc, &fill, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DrawController(dc, RECT{0, 0, 400, 256}, highlight, pressed, velmark, background);
        GdiFlush();
    }
    // The colour at a point given in controller units, as 0xRRGGBB.
    std::uint32_t At(double x, double y) const {
        const int px = static_cast<int>(x * 4), py = static_cast<int>(y * 4);
        return pixels[py * 400 + px] & 0xFFFFFF;
    }

    static inline ULONG_PTR token = 0;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    std::uint32_t* pixels = nullptr;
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

}  // namespace
