// Helper of scripts/screenshots: shows the gamepad widget alone, with a binding box on every
// position of one key naming, idle or with several positions lit, and writes
// "left top width height" (screen pixels of the widget) to a file. It stays until that file is
// deleted (or 20 seconds pass), so the script can take the picture.
//   pad_shots.exe <xbox|velmark> <idle|lit> <output file>

#include <windows.h>

#include <gdiplus.h>

#include <cstdio>
#include <string>
#include <vector>

#include "input/keys.h"
#include "input/pad_layout.h"
#include "input/pad_widget.h"
#include "input/xinput_win.h"
#include "support/shot_reply.h"

namespace {

struct Position {
    const wchar_t* name;
    const wchar_t* label;
    const wchar_t* keys;
};

const Position kPositions[] = {
    {L"left_trigger", L"Aim", L"Shift"},
    {L"left_bumper", L"Previous item", L"Q"},
    {L"white", L"Map", L"M"},
    {L"back", L"Journal", L"Tab"},
    {L"start", L"Pause menu", L"Escape"},
    {L"right_bumper", L"Next item", L"E"},
    {L"black", L"Inventory", L"I"},
    {L"right_trigger", L"Fire", L"Control"},
    {L"dpad_up", L"", L"Up"},
    {L"dpad_left", L"", L"Left"},
    {L"dpad_right", L"", L"Right"},
    {L"dpad_down", L"", L"Down"},
    {L"left_stick_up", L"", L"W"},
    {L"left_stick_left", L"", L"A"},
    {L"left_stick_right", L"", L"D"},
    {L"left_stick_down", L"", L"S"},
    {L"y", L"Lantern", L"F"},
    {L"x", L"Use / talk", L"R"},
    {L"b", L"Crouch", L"C"},
    {L"a", L"Jump", L"Space"},
    {L"right_stick_up", L"", L"Numpad8"},
    {L"right_stick_left", L"", L"Numpad4"},
    {L"right_stick_right", L"", L"Numpad6"},
    {L"right_stick_down", L"", L"Numpad2"},
    {L"left_stick_click", L"Run", L"Alt"},
    {L"right_stick_click", L"Look back", L"V"},
};

HWND frame = nullptr;
std::vector<PadBinding> bindings;

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// A made-up gamepad holding the left trigger, the d-pad's up, the left stick up and left, the
// right stick's click, X, Start and both shoulders.
bool LitPad(unsigned slot, GamepadReading& r) {
    if (slot != 0)
        return false;
    r.buttons = 0x0001 | 0x0080 | 0x4000 | 0x0010 | 0x0100 | 0x0200;
    r.left_trigger = 200;
    r.thumb_lx = -20000;
    r.thumb_ly = 20000;
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4)
        return 2;
    const bool velmark = std::wstring(argv[1]) == L"velmark";
    const bool lit = std::wstring(argv[2]) == L"lit";
    SetProcessDPIAware();
    Gdiplus::GdiplusStartupInput gdiplus_input;
    ULONG_PTR gdiplus = 0;
    Gdiplus::GdiplusStartup(&gdiplus, &gdiplus_input, nullptr);

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = FrameProc;
    window_class.hInstance = instance;
    window_class.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    window_class.lpszClassName = L"CorvanePadShots";
    RegisterClassExW(&window_class);
    const int dpi = static_cast<int>(GetDpiForSystem());
    const auto s = [dpi](int units) { return MulDiv(units, dpi, 96); };
    frame = CreateWindowExW(0, L"CorvanePadShots", L"Pad", WS_POPUP, 20, 20, s(868 + 32), s(380 + 32),
                            nullptr, nullptr, instance, nullptr);

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
    LOGFONTW font_spec = metrics.lfMessageFont;
    font_spec.lfHeight = -MulDiv(9, dpi, 72);
    HFONT font = CreateFontIndirectW(&font_spec);

    PadHost host;
    host.main_window = frame;
    host.scheme = velmark ? KeyScheme::velmark : KeyScheme::xbox;
    host.look = [dpi, font] {
        PadLook look;
        look.dpi = dpi;
        look.font = font;
        return look;
    };
    host.bindings = [] { return bindings; };
    host.foreground = [] { return frame; };
    HWND widget = CreatePadWidget(frame, instance, host);
    for (const Position& p : kPositions) {
        const std::wstring name = p.name;
        // The two namings share the shoulder places: bumpers for velmark, white and black else.
        if ((velmark && (name == L"white" || name == L"black")) ||
            (!velmark && (name == L"left_bumper" || name == L"right_bumper")))
            continue;
        PadBinding b;
        b.pad_index = FindPadElement(name);
        b.label = p.label;
        b.value = p.keys;
        b.box = CreateWindowExW(
            0, L"Button", DisplayKeys(b.value).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10,
            widget, reinterpret_cast<HMENU>(static_cast<INT_PTR>(5000 + bindings.size())), instance, nullptr);
        SendMessageW(b.box, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        bindings.push_back(b);
    }
    MoveWindow(widget, s(16), s(16), s(868), s(380), FALSE);
    ShowWindow(widget, SW_SHOW);
    ShowWindow(frame, SW_SHOW);
    if (lit) {
        SetGamepadReader(LitPad);
        SetPadHighlight(widget, FindPadElement(L"a"));  // the box being edited
        PollPad(widget);                                // polls only while the widget is shown
    }
    UpdateWindow(frame);
    RedrawWindow(frame, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);

    RECT r{};
    GetWindowRect(widget, &r);
    if (!WriteShotReply(argv[3], r))
        return 1;

    // Keep painting (the script takes the picture from the screen) until the file goes.
    MSG msg{};
    for (int tick = 0; tick < 400 && GetFileAttributesW(argv[3]) != INVALID_FILE_ATTRIBUTES; ++tick) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        Sleep(50);  // another process decides when to stop: there is nothing to wait on
    }
    DestroyWindow(frame);
    DeleteObject(font);
    Gdiplus::GdiplusShutdown(gdiplus);
    return 0;
}
