#include "app/layout.h"

#include "app/unfinished.h"
#include "app/window_state.h"
#include "base/window_text_win.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

namespace {

// Every length below is in 96-DPI units.
constexpr int kMargin = 16;
constexpr int kNavigationWidth = 150;
constexpr int kRowHeight = 24;
constexpr int kRowGap = 10;
constexpr int kColumnGap = 20;
constexpr int kLabelWidth = 200;
constexpr int kLabelGap = 8;
constexpr int kButtonWidth = 104;
constexpr int kButtonStep = 110;
constexpr int kPageTop = 16 + 62;
constexpr int kNavigationItem = 28;
constexpr int kBarButtonWidth = 96;
constexpr int kBarButtonHeight = 30;

void Move(HWND control, int x, int y, int width, int height) {
    if (control)
        MoveWindow(control, x, y, width, height, FALSE);
}

// Height of the text wrapped into `width` pixels in the given font.
int TextHeight(HDC dc, HFONT font, const std::wstring& text, int width) {
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    return r.bottom - r.top;
}

bool IsComboBox(HWND control) {
    wchar_t name[32] = {};
    GetClassNameW(control, name, 32);
    return _wcsicmp(name, L"ComboBox") == 0;
}

}  // namespace

int ClientWidthUnits() {
    return Window().pad ? 900 : 720;
}

void LayoutWindow() {
    WindowState& w = Window();
    const int width = ClientWidthUnits();
    const int content_left = Scale(kMargin + kNavigationWidth + kColumnGap);
    const int content_right = Scale(width - kMargin);
    const int top = Scale(kPageTop);
    const int row_height = Scale(kRowHeight);

    Move(w.title, Scale(kMargin), Scale(16), Scale(width - 32), Scale(30));
    Move(w.subtitle, Scale(kMargin), Scale(16 + 32), Scale(width - 32), Scale(18));

    HDC dc = GetDC(w.window);
    std::vector<int> offsets(static_cast<std::size_t>(std::max(w.page_count, 1)), 0);
    for (const PageRow& row : w.rows) {
        int& o = offsets[static_cast<std::size_t>(row.page)];
        const int x = row.label ? content_left + Scale(kLabelWidth + kLabelGap) : content_left;
        const int n = static_cast<int>(row.buttons.size());
        const int control_width = content_right - x - Scale(n * kButtonStep);

        for (int k = 0; k < n; ++k)
            Move(row.buttons[static_cast<std::size_t>(k)],
                 content_right - Scale((n - k) * kButtonStep - (kButtonStep - kButtonWidth)), top + o,
                 Scale(kButtonWidth), Scale(kRowHeight + 2));

        int note_height = 0;
        if (row.note) {
            const std::wstring note = TextOf(row.note);
            if (!note.empty())
                note_height = TextHeight(dc, w.small_font, note, control_width) + Scale(2);
        }

        if (row.control && row.control == w.progress && !w.progress_shown) {
            Move(row.control, x, top + o, control_width, 0);
            continue;
        }

        int h = row_height;
        if (row.fixed_height != 0)
            h = Scale(row.fixed_height);
        else if (row.control && row.control == w.preview)
            h = Scale(96);
        else if (row.control && row.control == w.extra_env)
            h = Scale(48);
        if (row.control && row.control == w.setup_log && w.progress_shown)
            h -= Scale(kRowHeight + kRowGap);
        if (row.grow_to_text && row.control)
            h = std::max(Scale(kRowHeight - 4),
                         TextHeight(dc, w.normal_font, TextOf(row.control), control_width));
        if (n > 0)
            h = std::max(h, Scale(kRowHeight + 2));

        Move(row.label, content_left, top + o + (row.grow_to_text ? 0 : Scale(4)), Scale(kLabelWidth),
             row_height);
        if (row.control)
            Move(row.control, x, top + o, control_width, IsComboBox(row.control) ? Scale(300) : h);

        if (row.control && row.control == w.saves_list) {
            const int name_width = std::max(Scale(80), control_width - Scale(140) - Scale(4) - Scale(80) -
                                                           GetSystemMetricsForDpi(SM_CXVSCROLL, w.dpi));
            SendMessageW(w.saves_list, LVM_SETCOLUMNWIDTH, 0, name_width);
            SendMessageW(w.saves_list, LVM_SETCOLUMNWIDTH, 1, Scale(140));
            SendMessageW(w.saves_list, LVM_SETCOLUMNWIDTH, 2, Scale(80));
        }

        const int r = std::max(h, row_height);
        Move(row.note, x, top + o + r + Scale(2), control_width, note_height);
        o += r + Scale(kRowGap) + note_height;
    }
    ReleaseDC(w.window, dc);

    const int item = Scale(kNavigationItem);
    int c = item * w.page_count;
    for (int o : offsets)
        c = std::max(c, o);

    const int navigation_right = Scale(kMargin + kNavigationWidth);
    const int navigation_height = w.background_bitmap ? item * w.page_count : c;
    Move(w.navigation, Scale(kMargin), top, Scale(kNavigationWidth), navigation_height);

    w.navigation_panel = {Scale(kMargin - 6), top - Scale(8), navigation_right + Scale(4),
                          top + c - Scale(2)};
    w.content_panel = {content_left - Scale(12), top - Scale(8), Scale(width - 6), top + c - Scale(2)};
    const int logo_bottom = top + c - Scale(12);
    const int logo_top = std::max(top + navigation_height + Scale(12), logo_bottom - Scale(150));
    if (logo_bottom - logo_top >= Scale(40))
        w.logo_box = {Scale(kMargin), logo_top, navigation_right, logo_bottom};
    else
        w.logo_box = {};

    Move(w.status, Scale(kMargin), top + c + Scale(8), Scale(width - 32), Scale(20));
    const int bar = top + c + Scale(8 + 28);
    const int bar_width = Scale(kBarButtonWidth);
    const int bar_height = Scale(kBarButtonHeight);
    const int play_x = content_right - Scale(kBarButtonWidth);
    const int save_x = play_x - Scale(8) - bar_width;
    const int log_x = save_x - Scale(8) - bar_width;
    const int folder_x = log_x - Scale(8) - bar_width;
    Move(w.play, play_x, bar, bar_width, bar_height);
    Move(w.save, save_x, bar, bar_width, bar_height);
    Move(w.open_log, log_x, bar, bar_width, bar_height);
    Move(w.open_folder, folder_x, bar, bar_width, bar_height);
    Move(w.reset, Scale(kMargin), bar, Scale(kBarButtonWidth + 40), bar_height);
    Move(w.quit, -100, -100, 1, 1);

    const int client_width = Scale(width);
    const int client_height = bar + bar_height + Scale(16);
    RECT client{};
    GetClientRect(w.window, &client);
    if (client.right - client.left != client_width || client.bottom - client.top != client_height) {
        RECT frame{0, 0, client_width, client_height};
        AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(w.window, GWL_STYLE)), FALSE,
                                 static_cast<DWORD>(GetWindowLongPtrW(w.window, GWL_EXSTYLE)),
                                 static_cast<UINT>(w.dpi));
        SetWindowPos(w.window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The frame may not be drawn at the window's DPI (Wine keeps the start-up frame after a
        // DPI change), so make up whatever difference is left in the client area.
        GetClientRect(w.window, &client);
        const int dx = client_width - (client.right - client.left);
        const int dy = client_height - (client.bottom - client.top);
        if (dx != 0 || dy != 0) {
            RECT outer{};
            GetWindowRect(w.window, &outer);
            SetWindowPos(w.window, nullptr, 0, 0, outer.right - outer.left + dx,
                         outer.bottom - outer.top + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    ComposeBackground();
    RedrawWindow(w.window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void ShowPage(int index) {
    WindowState& w = Window();
    if (index == w.saves_page)
        RefreshSavesList();
    w.current_page = index;
    for (const PageRow& row : w.rows) {
        const int show = row.page == index ? SW_SHOW : SW_HIDE;
        for (HWND part : {row.label, row.control, row.note})
            if (part)
                ShowWindow(part, part == w.progress && !w.progress_shown ? SW_HIDE : show);
        for (HWND button : row.buttons)
            ShowWindow(button, show);
    }
    SendMessageW(w.navigation, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}
