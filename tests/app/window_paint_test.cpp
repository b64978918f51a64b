// Drawing with and without a background picture: navigation items, static colours, checkboxes,
// BlendRect.

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/paint.h"
#include "app/step_marks.h"
#include "app/window_state.h"
#include "base/gdi_win.h"
#include "base/window_text_win.h"
#include "support/art_fixture.h"
#include "support/pe_fixture.h"
#include "support/setup_helpers.h"
#include "window_fixture.h"

#include <commctrl.h>
#include <objbase.h>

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
        DrawNavigationItem(window_.state(), item);
        EXPECT_EQ(canvas.At(bar - 1, 21), RGB(0, 103, 192)) << "accent bar";
        EXPECT_EQ(canvas.At(bar, 2), RGB(229, 241, 251)) << "selected fill right of the bar";
        EXPECT_EQ(canvas.At(90, 2), RGB(229, 241, 251));

        item.itemState = 0;
        DrawNavigationItem(window_.state(), item);
        EXPECT_EQ(canvas.At(1, 21), GetSysColor(COLOR_WINDOW));
        EXPECT_EQ(canvas.At(90, 2), GetSysColor(COLOR_WINDOW));
    }
}

// Columns of ink left of x when `text` is drawn at x with the DC's font, unclipped.
int InkLeftOf(HDC dc, const std::wstring& text) {
    Canvas scratch(200, 80);
    const HGDIOBJ old_font = SelectObject(scratch.dc(), GetCurrentObject(dc, OBJ_FONT));
    scratch.Fill(RGB(255, 255, 255));
    SetBkMode(scratch.dc(), TRANSPARENT);
    SetTextColor(scratch.dc(), RGB(0, 0, 0));
    TextOutW(scratch.dc(), 100, 0, text.c_str(), static_cast<int>(text.size()));
    SelectObject(scratch.dc(), old_font);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 80; ++y)
            if (scratch.At(x, y) != RGB(255, 255, 255))
                return 100 - x;
    return 0;
}

// A first letter that reaches left of where its text starts (the j of an italic font) is drawn
// whole, not cut at the text's left edge.
TEST(WindowPaint, NavigationNamesKeepTheOverhangOfTheirFirstLetter) {
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(
        window.Open(folder.Write(L"launcher.ini", "[game]\nexe=game.exe\n[setting.a]\ngroup=jetty\nenv=A\n")))
        << window.error();
    const std::vector<std::wstring>& names = window.state().navigation_names;
    const auto page = std::find(names.begin(), names.end(), L"jetty");
    ASSERT_NE(page, names.end());
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        LOGFONTW italic{};
        italic.lfHeight = -MulDiv(16, dpi, 72);
        italic.lfItalic = TRUE;
        lstrcpyW(italic.lfFaceName, L"Segoe UI");
        const OwnedFont font(CreateFontIndirectW(&italic));
        Canvas canvas(200, 60);
        const HGDIOBJ old_font = SelectObject(canvas.dc(), font.Get());
        const int overhang = InkLeftOf(canvas.dc(), L"j");
        ASSERT_GT(overhang, 0) << "this font's j does not reach left of its place: nothing to show";
        RECT suggested{};
        GetWindowRect(window.hwnd(), &suggested);
        SendMessageW(window.hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_LISTBOX;
        item.CtlID = 100;
        item.itemID = static_cast<UINT>(page - names.begin());
        item.hwndItem = window.Child(100);
        item.hDC = canvas.dc();
        item.rcItem = {0, 0, 200, 60};
        DrawNavigationItem(window.state(), item);
        SelectObject(canvas.dc(), old_font);
        const int text_left = MulDiv(12, dpi, 96);
        int inked = 0;
        for (int x = text_left - overhang; x < text_left; ++x)
            for (int y = 0; y < 60; ++y)
                inked += canvas.At(x, y) != GetSysColor(COLOR_WINDOW);
        EXPECT_GT(inked, 0) << "the j's tail left of the text is cut";
    }
}

TEST_F(WindowPaintWithWindow, StaticColoursWithoutBackground) {
    Canvas canvas(4, 4);
    HWND note = GetWindow(window_.Child(1000), GW_HWNDNEXT);
    ASSERT_EQ(TextOf(note), L"Some help");
    EXPECT_EQ(StaticColors(window_.state(), canvas.dc(), note), GetSysColorBrush(COLOR_WINDOW));
    EXPECT_EQ(GetTextColor(canvas.dc()), GetSysColor(COLOR_GRAYTEXT)) << "notes are dim";
    EXPECT_EQ(GetBkMode(canvas.dc()), TRANSPARENT);

    HWND label = GetWindow(window_.Child(1000), GW_HWNDPREV);
    StaticColors(window_.state(), canvas.dc(), label);
    EXPECT_EQ(GetTextColor(canvas.dc()), GetSysColor(COLOR_WINDOWTEXT));

    EXPECT_EQ(StaticColors(window_.state(), canvas.dc(), window_.Child(109)), GetSysColorBrush(COLOR_BTNFACE))
        << "launch preview";
    EXPECT_EQ(GetBkMode(canvas.dc()), OPAQUE);
    EXPECT_EQ(GetBkColor(canvas.dc()), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(NavigationListColors(window_.state(), canvas.dc(), window_.Child(100)), nullptr)
        << "default processing";
}

// A window over a picture of a colour ramp, with a checkbox that has a note.
class WindowPaintOverPicture : public testing::Test {
protected:
    void SetUp() override {
        // WIC decodes the art and needs COM on this thread, as start-up provides; it stays
        // initialised for the run (the factory is kept for the process).
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        folder_.MakeFolder(L".");
        std::vector<std::uint32_t> ramp(64 * 48);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                ramp[y * 64 + x] = 0xFF000000u | (x * 4 << 16) | (y * 5 << 8) | 0x40;
        ASSERT_TRUE(WriteBinaryFile(folder_.PathOf(L"art.png"), EncodeImage("png", 64, 48, ramp)));
        ASSERT_TRUE(window_.Open(folder_.Write(L"launcher.ini",
                                               "[game]\nexe=game.exe\nbackground=art.png\n"
                                               "[setting.a]\ngroup=Video\ntype=bool\n"
                                               "label=Vsync\nhelp=Some help\nenv=A\n")))
            << window_.error();
        ASSERT_NE(window_.state().background_brush.Get(), nullptr);
    }

    // The composed picture's colour at a child's point, as the aligned pattern brush gives it.
    COLORREF PictureAt(HWND child, int x, int y) const {
        POINT at{x, y};
        MapWindowPoints(child, window_.hwnd(), &at, 1);
        DIBSECTION section{};
        GetObjectW(window_.state().background_bitmap.Get(), sizeof(section), &section);
        const auto* bits = static_cast<const std::uint32_t*>(section.dsBm.bmBits);
        const std::uint32_t p = bits[at.y * section.dsBm.bmWidth + at.x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

    IniTempFolder folder_;
    TestWindow window_;
};

TEST_F(WindowPaintOverPicture, NavigationItemsOverThePicture) {
    HWND list = window_.Child(100);
    Canvas canvas(100, 28);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = 100;
    item.itemID = 0;
    item.hwndItem = list;
    item.hDC = canvas.dc();
    item.rcItem = {0, 0, 100, 28};

    DrawNavigationItem(window_.state(), item);
    EXPECT_EQ(canvas.At(1, 1), PictureAt(list, 1, 1)) << "the picture, continued into the list";
    EXPECT_EQ(canvas.At(90, 26), PictureAt(list, 90, 26));
    EXPECT_EQ(GetTextColor(canvas.dc()), RGB(216, 216, 216));

    item.itemState = ODS_SELECTED;
    DrawNavigationItem(window_.state(), item);
    EXPECT_EQ(canvas.At(2, 14), RGB(76, 166, 255)) << "accent bar, 3 units";
    const COLORREF under = PictureAt(list, 90, 26);
    const COLORREF lit = canvas.At(90, 26);  // white at alpha 46 over the picture
    EXPECT_NEAR(GetRValue(lit), GetRValue(under) + (255 - GetRValue(under)) * 46 / 255, 1);
    EXPECT_NEAR(GetGValue(lit), GetGValue(under) + (255 - GetGValue(under)) * 46 / 255, 1);
    EXPECT_NEAR(GetBValue(lit), GetBValue(under) + (255 - GetBValue(under)) * 46 / 255, 1);
    EXPECT_EQ(GetTextColor(canvas.dc()), RGB(255, 255, 255));
}

TEST_F(WindowPaintOverPicture, StaticColoursOverThePicture) {
    const MainWindow& w = window_.state();
    Canvas canvas(4, 4);
    HWND note = GetWindow(window_.Child(1000), GW_HWNDNEXT);
    ASSERT_EQ(TextOf(note), L"Some help");
    EXPECT_EQ(StaticColors(window_.state(), canvas.dc(), note), w.background_brush.Get());
    EXPECT_EQ(GetTextColor(canvas.dc()), RGB(212, 212, 212)) << "notes are dim";
    EXPECT_EQ(GetBkMode(canvas.dc()), TRANSPARENT);
    EXPECT_EQ(StaticColors(window_.state(), canvas.dc(), w.background_label), w.background_brush.Get());
    EXPECT_EQ(GetTextColor(canvas.dc()), RGB(255, 255, 255));
    EXPECT_EQ(StaticColors(window_.state(), canvas.dc(), window_.Child(1000)), w.background_brush.Get())
        << "a checkbox";
    // The launch preview keeps its plain colours over the picture.
    EXPECT_EQ(StaticColors(window_.state(), canvas.dc(), window_.Child(109)),
              GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_EQ(GetBkColor(canvas.dc()), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetTextColor(canvas.dc()), GetSysColor(COLOR_WINDOWTEXT));
}

TEST_F(WindowPaintOverPicture, CheckboxesOverThePicture) {
    HWND box = window_.Child(1000);
    RECT client{};
    GetClientRect(box, &client);
    Canvas canvas(client.right, client.bottom);
    NMCUSTOMDRAW draw{};
    draw.hdr.hwndFrom = box;
    draw.hdr.idFrom = 1000;
    draw.hdr.code = NM_CUSTOMDRAW;
    draw.hdc = canvas.dc();
    draw.rc = client;
    draw.dwDrawStage = CDDS_POSTPAINT;
    EXPECT_EQ(CustomDrawCheckbox(window_.state(), draw), 0) << "only the pre-paint stage is drawn";

    draw.dwDrawStage = CDDS_PREPAINT;
    EXPECT_EQ(CustomDrawCheckbox(window_.state(), draw), CDRF_SKIPDEFAULT);
    EXPECT_EQ(canvas.At(client.right - 1, 0), PictureAt(box, client.right - 1, 0))
        << "filled with the picture";
    EXPECT_EQ(GetTextColor(canvas.dc()), RGB(255, 255, 255));
    EnableWindow(box, FALSE);
    EXPECT_EQ(CustomDrawCheckbox(window_.state(), draw), CDRF_SKIPDEFAULT);
    EXPECT_EQ(GetTextColor(canvas.dc()), RGB(144, 144, 144)) << "disabled";
    EnableWindow(box, TRUE);
}

// Each mark is asked of the list's font, then of the fallback faces, and drawn as a shape when
// none has it. Wine's Tahoma has the dash but none of the other marks, and Marlett none.
TEST(StepMarks, TheListsFontAFallbackFaceThatHasTheGlyphOrAShape) {
    const wchar_t* const none[] = {L"No such face anywhere"};
    const wchar_t* const tahoma[] = {L"No such face anywhere", L"Tahoma"};
    struct Case {
        const wchar_t* list_face;
        std::span<const wchar_t* const> fallbacks;
        wchar_t mark;
        MarkSource source;
        const wchar_t* face;
    };
    const Case cases[] = {
        {L"Tahoma", none, L'\u25CB', MarkSource::Shape, L""},
        {L"Tahoma", none, L'\u25B6', MarkSource::Shape, L""},
        {L"Tahoma", none, L'\u2714', MarkSource::Shape, L""},
        {L"Tahoma", none, L'\u2716', MarkSource::Shape, L""},
        {L"Tahoma", none, L'\u2013', MarkSource::ListFont, L""},
        {L"Marlett", none, L'\u2013', MarkSource::Shape, L""},
        {L"Marlett", tahoma, L'\u2013', MarkSource::FallbackFont, L"Tahoma"},
        {L"Marlett", tahoma, L'\u2714', MarkSource::Shape, L""},
    };
    Canvas canvas(8, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << Utf8(c.list_face) << " U+" << std::hex << static_cast<int>(c.mark));
        const OwnedFont font(CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                                         0, 0, c.list_face));
        const MarkChoice choice = ChooseMarkSource(canvas.dc(), font.Get(), c.mark, c.fallbacks);
        EXPECT_EQ(choice.source, c.source);
        EXPECT_EQ(choice.face, c.face);
    }
}

// The step list's text stays what it was (a mark, three spaces, the name), while each mark
// draws as something of its own: under fonts without the marks' glyphs they used to be the
// same empty box.
TEST(StepMarks, EveryStepStateShowsAMarkOfItsOwn) {
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini",
                                         "[game]\nexe=game.exe\n[setup]\n"
                                         "[step.a]\nlabel=A\ncommand=echo a\n"
                                         "[step.b]\nlabel=B\ncommand=echo b\n"
                                         "[step.c]\nlabel=C\ncommand=echo c\n")))
        << window.error();
    const int states[] = {0, 1, 2, 4, 3};  // pending, running, done, failed, skipped
    for (int row = 0; row < 5; ++row)
        SendMessageW(window.hwnd(), 0x8004 /* step state */, row, states[row]);
    HWND steps = window.state().step_list;
    wchar_t class_name[16] = {};
    GetClassNameW(steps, class_name, 16);
    EXPECT_STREQ(class_name, L"Static");
    EXPECT_EQ(TextOf(steps),
              L"\u25CB   Check the required tools\r\n\u25B6   Game files (not needed)\r\n"
              L"\u2714   A\r\n\u2716   B\r\n\u2013   C  (skipped: already done)");

    RECT client{};
    GetClientRect(steps, &client);
    Canvas canvas(client.right, client.bottom);
    canvas.Fill(RGB(255, 0, 255));
    SendMessageW(steps, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
    const COLORREF paper = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(canvas.At(client.right - 1, client.bottom - 1), paper) << "the list paints its background";

    // Each line's mark, up to where its name starts, as ink or paper.
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(steps, WM_GETFONT, 0, 0));
    const SelectGuard selected(canvas.dc(), font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(canvas.dc(), &metrics);
    std::vector<std::vector<bool>> marks;
    for (int row = 0; row < 5; ++row) {
        SIZE lead{};
        GetTextExtentPoint32W(canvas.dc(), L"\u25CB   ", 4, &lead);
        std::vector<bool> ink;
        for (int y = row * metrics.tmHeight; y < (row + 1) * metrics.tmHeight; ++y)
            for (int x = 0; x < lead.cx; ++x)
                ink.push_back(canvas.At(x, y) != paper);
        EXPECT_NE(std::count(ink.begin(), ink.end(), true), 0) << "row " << row << " shows no mark";
        marks.push_back(std::move(ink));
    }
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b)
            EXPECT_NE(marks[a], marks[b]) << "rows " << a << " and " << b << " show the same mark";
}

}  // namespace
