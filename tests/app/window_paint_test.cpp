// Drawing without a background picture: navigation items, static colours, BlendRect.

#include <utility>

#include <gtest/gtest.h>

#include "app/paint.h"
#include "app/window_state.h"
#include "window_fixture.h"

namespace {

// A 32-bit top-down memory bitmap to draw into and read back.
class Canvas {
public:
    Canvas(int width, int height) : width_(width) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ =
            CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels_), nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    COLORREF At(int x, int y) const {
        GdiFlush();
        const std::uint32_t p = pixels_[y * width_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    void Fill(COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all{0, 0, width_, 100000};
        FillRect(dc_, &all, brush);
        DeleteObject(brush);
    }

private:
    int width_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    std::uint32_t* pixels_ = nullptr;
};

TEST(WindowPaint, BlendRectMixesWithConstantOpacity) {
    Canvas canvas(8, 8);
    canvas.Fill(RGB(0, 0, 0));
    BlendRect(canvas.dc(), RECT{2, 2, 6, 6}, RGB(255, 255, 255), 128);
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 0)) << "outside the rectangle nothing changes";
    const COLORREF inside = canvas.At(3, 3);
    EXPECT_NEAR(GetRValue(inside), 128, 1);
    EXPECT_NEAR(GetBValue(inside), 128, 1);
    BlendRect(canvas.dc(), RECT{0, 0, 8, 8}, RGB(76, 166, 255), 255);
    EXPECT_EQ(canvas.At(7, 7), RGB(76, 166, 255));
}

class WindowPaintWithWindow : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window_.Open(folder_.Write(
            L"launcher.ini", "[game]\nexe=game.exe\n[setting.a]\ngroup=Video\nhelp=Some help\nenv=A\n")))
            << window_.error();
    }
    IniTempFolder folder_;
    TestWindow window_;
};

TEST_F(WindowPaintWithWindow, NavigationItemsWithoutBackground) {
    // The accent bar is 3 units wide: 3 pixels at 96 DPI, MulDiv's rounded 4.5 = 5 at 144.
    for (auto [dpi, bar] : {std::pair{96, 3}, {144, 5}}) {
        SCOPED_TRACE(dpi);
        RECT suggested{};
        GetWindowRect(window_.hwnd(), &suggested);
        SendMessageW(window_.hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        Canvas canvas(100, 42);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_LISTBOX;
        item.CtlID = 100;
        item.itemID = 0;
        item.hwndItem = window_.Child(100);
        item.hDC = canvas.dc();
        item.rcItem = {0, 0, 100, 42};
        item.itemState = ODS_SELECTED;
        DrawNavigationItem(item);
        EXPECT_EQ(canvas.At(bar - 1, 21), RGB(0, 103, 192)) << "accent bar";
        EXPECT_EQ(canvas.At(bar, 2), RGB(229, 241, 251)) << "selected fill right of the bar";
        EXPECT_EQ(canvas.At(90, 2), RGB(229, 241, 251));

        item.itemState = 0;
        DrawNavigationItem(item);
        EXPECT_EQ(canvas.At(1, 21), GetSysColor(COLOR_WINDOW));
        EXPECT_EQ(canvas.At(90, 2), GetSysColor(COLOR_WINDOW));
    }
}

TEST_F(WindowPaintWithWindow, StaticColoursWithoutBackground) {
    Canvas canvas(4, 4);
    HWND note = GetWindow(window_.Child(1000), GW_HWNDNEXT);
    ASSERT_EQ(TextOf(note), L"Some help");
    EXPECT_EQ(StaticColors(canvas.dc(), note), GetSysColorBrush(COLOR_WINDOW));
    EXPECT_EQ(GetTextColor(canvas.dc()), GetSysColor(COLOR_GRAYTEXT)) << "notes are dim";
    EXPECT_EQ(GetBkMode(canvas.dc()), TRANSPARENT);

    HWND label = GetWindow(window_.Child(1000), GW_HWNDPREV);
    StaticColors(canvas.dc(), label);
    EXPECT_EQ(GetTextColor(canvas.dc()), GetSysColor(COLOR_WINDOWTEXT));

    EXPECT_EQ(StaticColors(canvas.dc(), window_.Child(109)), GetSysColorBrush(COLOR_BTNFACE))
        << "launch preview";
    EXPECT_EQ(GetBkMode(canvas.dc()), OPAQUE);
    EXPECT_EQ(GetBkColor(canvas.dc()), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(NavigationListColors(canvas.dc(), window_.Child(100)), nullptr) << "default processing";
}

}  // namespace
