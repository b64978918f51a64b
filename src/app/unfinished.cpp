#include "app/unfinished.h"

#include <windows.h>

#include <commctrl.h>

#include <cwchar>

#include "app/layout.h"
#include "app/window_state.h"
#include "manifest/manifest.h"

namespace {

void NotYet(const wchar_t* what) {
    SetStatus(std::wstring(what) + L" is not available yet in this build.");
}

// Until the drawn controller exists, the binding boxes stand in two columns, each after
// its setting's label. Calls place(setting, caption rectangle, box rectangle) for each.
template <typename Place>
void ForEachPadBox(HWND pad, Place place) {
    RECT client{};
    GetClientRect(pad, &client);
    const int column = (client.right - Scale(16)) / 2;
    int slot = 0;
    for (const SettingDef& s : TheManifest().settings) {
        if (s.pad_index < 0 || !s.control_handle)
            continue;
        const int x = (slot % 2) * (column + Scale(16));
        const int y = Scale(24) + (slot / 2) * Scale(44) + Scale(17);
        place(s, RECT{x, y, x + column / 2 - Scale(6), y + Scale(24)},
              RECT{x + column / 2, y, x + column, y + Scale(24)});
        ++slot;
    }
}

LRESULT CALLBACK PadWidgetProc(HWND pad, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_COMMAND:
        case WM_CONTEXTMENU:
            return SendMessageW(GetParent(pad), message, wparam, lparam);
        case WM_TIMER:
            return 0;
        case WM_SIZE:
            if (HasWindowState()) {
                ForEachPadBox(pad, [](const SettingDef& s, RECT, RECT box) {
                    MoveWindow(s.control_handle, box.left, box.top, box.right - box.left,
                               box.bottom - box.top, FALSE);
                });
                InvalidateRect(pad, nullptr, TRUE);
            }
            return 0;
        case WM_PAINT: {
            const PaintDC paint(pad);
            HDC dc = paint.Get();
            if (HasWindowState()) {
                RECT client{};
                GetClientRect(pad, &client);
                FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
                const SelectGuard font(dc, Window().normal_font.Get());
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
                RECT line{0, 0, client.right, Scale(20)};
                DrawTextW(dc, L"The gamepad picture is not available yet in this build.", -1, &line,
                          DT_SINGLELINE | DT_NOPREFIX);
                SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
                ForEachPadBox(pad, [dc](const SettingDef& s, RECT caption, RECT) {
                    DrawTextW(dc, (s.label + L":").c_str(), -1, &caption,
                              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
                });
            }
            return 0;
        }
        default:
            return DefWindowProcW(pad, message, wparam, lparam);
    }
}

}  // namespace

void StartSetup() {
    NotYet(L"Running the setup");
}
void ChooseDiscImage() {
    NotYet(L"Choosing a disc image");
}
void ChooseGameFolder() {
    NotYet(L"Choosing a game folder");
}

void RefreshSavesList() {
    HWND note = Window().saves_note;
    const wchar_t* text = L"Listing saves is not available yet in this build.";
    wchar_t current[64] = {};
    if (!note || (GetWindowTextW(note, current, 64) > 0 && wcscmp(current, text) == 0))
        return;
    SetWindowTextW(note, text);
    LayoutWindow();  // the note now has a height
}
void UpdateSaveButtons() {
    // Rename and Delete stay disabled while the list has no saves to act on.
}
void OpenSavesFolder() {
    NotYet(L"Opening the saves folder");
}
void StartRename() {
    NotYet(L"Renaming saves");
}
bool RenameSave(int, const std::wstring&) {
    NotYet(L"Renaming saves");
    return false;
}
void DeleteSelectedSave() {
    NotYet(L"Deleting saves");
}

void EditBinding(SettingDef&, bool) {
    NotYet(L"Changing key bindings");
}
void ShowBindingMenu(SettingDef&, LPARAM) {
    NotYet(L"Changing key bindings");
}
void SetPadHighlight(int) {}

HWND CreatePadWidget(HWND parent, HINSTANCE instance) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = PadWidgetProc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = L"CorvanePad";
    RegisterClassExW(&window_class);  // fails harmlessly when a previous window registered it
    return CreateWindowExW(WS_EX_CONTROLPARENT, L"CorvanePad", L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 10, 10,
                           parent, nullptr, instance, nullptr);
}

void LoadBackgroundAndLogo() {
    WindowState& w = Window();
    w.background_description = L"Background: none (pictures are not available yet in this build)";
    if (w.background_label)
        SetWindowTextW(w.background_label, w.background_description.c_str());
}
void ComposeBackground() {}
void ChooseBackgroundImage() {
    NotYet(L"Choosing a background picture");
}
