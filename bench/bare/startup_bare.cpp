// The start-up benchmark's reference program: it does what any program with the launcher's
// windows must do and nothing else. Given a window list (window_list.h) it starts the same
// services, loads the same DLLs, registers the same private classes, creates the same windows
// (classes, styles, ids, rectangles, texts, list items), gives them a font, shows the top-level
// window and runs a message loop until it is closed.
//   startup-bare.exe <window list file>
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include "window_list.h"

namespace {

// Window procedure shared by every class that RegisterPrivateClass registers, so it serves the
// top-level window and private child windows alike. It answers only the messages that owner-drawn
// items, static text and closing need; the rest goes to DefWindowProcW.
LRESULT CALLBACK BareProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_MEASUREITEM:
            // Scales 28 pixels at 96 DPI to the window's DPI: at 144 DPI an item is MulDiv(28,
            // 144, 96) = 42 pixels high.
            reinterpret_cast<MEASUREITEMSTRUCT*>(lparam)->itemHeight =
                static_cast<UINT>(MulDiv(28, static_cast<int>(GetDpiForWindow(window)), 96));
            return TRUE;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
            // An item ID of -1 means the list box is empty and only its focus is being drawn, so
            // there is no text to fetch.
            if (item->itemID == static_cast<UINT>(-1))
                break;
            FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_WINDOW));
            wchar_t text[256] = {};
            SendMessageW(item->hwndItem, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
            RECT rect = item->rcItem;
            SetBkMode(item->hDC, TRANSPARENT);
            DrawTextW(item->hDC, text, -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            return TRUE;
        }
        case WM_CTLCOLORSTATIC:
            SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
            // The returned brush paints behind the text. It is a system brush, so nobody has to
            // delete it.
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            // Private child windows get WM_DESTROY here too; only a window without a parent may
            // end the message loop.
            if (!GetParent(window))
                PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Reads the file's bytes straight into wchar_t units, with no conversion. A file that cannot be
// opened gives an empty string, which parses to no windows and ends the program with code 3.
std::wstring ReadWideFile(const wchar_t* path) {
    std::wstring text;
    FILE* file = _wfopen(path, L"rb");
    if (!file)
        return text;
    wchar_t buffer[4096];
    std::size_t got = 0;
    while ((got = fread(buffer, sizeof(wchar_t), 4096, file)) > 0)
        text.append(buffer, got);
    fclose(file);
    return text;
}

void StartServices() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    Gdiplus::GdiplusStartupInput gdiplus_input;
    ULONG_PTR gdiplus_token = 0;
    Gdiplus::GdiplusStartup(&gdiplus_token, &gdiplus_input, nullptr);
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES;
    InitCommonControlsEx(&controls);
}

// Registers the name with BareProc unless the process or the system already has such a class. That
// makes repeated names harmless and keeps standard controls such as ListBox on their own window
// procedure.
void RegisterPrivateClass(HINSTANCE instance, const std::wstring& name) {
    WNDCLASSEXW existing = {};
    existing.cbSize = sizeof(existing);
    if (GetClassInfoExW(instance, name.c_str(), &existing) ||
        GetClassInfoExW(nullptr, name.c_str(), &existing))
        return;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = BareProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A class brush may be given as a system colour index, which must be raised by one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = name.c_str();
    RegisterClassExW(&wc);
}

HFONT MessageFont(int dpi) {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    LOGFONTW font = metrics.lfMessageFont;
    // Keeps the system message font's face but sets its size to 9 points: at 96 DPI the height is
    // -12, at 144 DPI -18. The negative sign asks for character height rather than cell height.
    font.lfHeight = -MulDiv(9, dpi, 72);
    return CreateFontIndirectW(&font);
}

}  // namespace

// Reads the list, starts the services, loads the DLLs, then creates the windows in list order.
// Exit codes tell the failures apart: 2 for a missing argument, 3 for an unusable list, 4 when the
// top-level window could not be made.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // Must come before any window is created, or the rectangles and DPI values would be subject to
    // scaling by the system.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv || count < 2)
        return 2;
    const WindowList list = ParseWindowList(ReadWideFile(argv[1]));
    LocalFree(argv);
    // The first record must be the top-level window, because made[0] is later used for the DPI,
    // shown, and passed to the dialog key handling.
    if (list.windows.empty() || list.windows[0].parent != -1)
        return 3;

    StartServices();
    for (const std::wstring& dll : list.dlls)
        LoadLibraryW(dll.c_str());

    // Holds the handle for each list index. Parents are looked up here, so a parent has to stand
    // before its children in the list.
    std::vector<HWND> made(list.windows.size(), nullptr);
    HFONT font = nullptr;
    for (std::size_t i = 0; i < list.windows.size(); ++i) {
        const ListedWindow& w = list.windows[i];
        // Only top-level windows and direct children of a class whose name starts with "Corvane"
        // get a class registered. Windows inside other controls rely on classes that already
        // exist.
        if (w.parent < 0 ||
            list.windows[static_cast<std::size_t>(w.parent)].class_name.rfind(L"Corvane", 0) == 0)
            RegisterPrivateClass(instance, w.class_name);
        HWND parent = w.parent < 0 ? nullptr : made[static_cast<std::size_t>(w.parent)];
        DWORD style = w.style;
        if (w.parent < 0)
            style &= ~WS_VISIBLE;  // shown once everything exists, as the launcher does
        // For a child window the menu argument carries the control ID instead of a menu.
        HMENU menu = w.parent < 0 ? nullptr : reinterpret_cast<HMENU>(static_cast<INT_PTR>(w.id));
        made[i] = CreateWindowExW(w.ex_style, w.class_name.c_str(), w.text.c_str(), style, w.x, w.y, w.width,
                                  w.height, parent, menu, instance, nullptr);
        // The font waits for the first window because its size depends on that window's DPI.
        if (i == 0)
            font = MessageFont(static_cast<int>(GetDpiForWindow(made[0])));
        if (!made[i])
            continue;
        if (w.parent >= 0)
            SendMessageW(made[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        const bool list_box = lstrcmpiW(w.class_name.c_str(), L"ListBox") == 0;
        const bool combo_box = lstrcmpiW(w.class_name.c_str(), L"ComboBox") == 0;
        // The list stores only the number of items, so each gets the same placeholder text. For
        // other classes the message is WM_NULL, which does nothing.
        for (int item = 0; item < w.items; ++item)
            SendMessageW(made[i],
                         list_box    ? LB_ADDSTRING
                         : combo_box ? CB_ADDSTRING
                                     : WM_NULL,
                         0, reinterpret_cast<LPARAM>(L"Item"));
    }
    if (!made[0])
        return 4;
    ShowWindow(made[0], SW_SHOW);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab, arrow and similar keys are handled here as in a dialog; a message handled this way
        // must not be dispatched again.
        if (IsDialogMessageW(made[0], &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Deleted only after the loop, since the controls use this font while they live.
    DeleteObject(font);
    return 0;
}
