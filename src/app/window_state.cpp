/*
 * Ties a main window to its heap-allocated state through the window's user data. Creation stores
 * the pointer, lookups check the window class before reading it, and destruction deletes the state
 * and clears the slot. The status, row and event helpers work on that state.
 */
#include "app/window_state.h"

namespace {

// The user data of a main window holds its state; other windows' user data is theirs.
bool IsMainWindow(HWND window) {
    wchar_t name[16] = {};
    return window && GetClassNameW(window, name, 16) > 0 && lstrcmpW(name, L"Corvane") == 0;
}

}  // namespace

MainWindow::MainWindow(HWND made, const WindowStart& start)
    : window(made), manifest(*start.manifest), passthrough(start.passthrough), instance(start.instance) {}

void MainWindow::SetStatus(const std::wstring& text) const {
    if (status)
        SetWindowTextW(status, text.c_str());
}

void MainWindow::SetStatusIfAny(const std::wstring& text) const {
    if (!text.empty())
        SetStatus(text);
}

SettingRow& MainWindow::RowOf(const SettingDef& setting) {
    // Every setting handed around is an element of the manifest's list.
    const auto index = static_cast<std::size_t>(&setting - manifest.settings.data());
    // Rows are made on first use. Growing the vector may move them, so a reference taken before a
    // resize must not be kept.
    if (setting_rows.size() < manifest.settings.size())
        setting_rows.resize(manifest.settings.size());
    return setting_rows[index];
}

void TellWindow(const MainWindow& w, PageEvent event) {
    SendMessageW(w.window, WM_APP_PAGE_EVENT, static_cast<WPARAM>(event), 0);
}

MainWindow* MainWindowOf(HWND window) {
    if (!IsMainWindow(window))
        return nullptr;
    return reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

MainWindow* CreateMainWindowState(HWND window, const CREATESTRUCTW& create) {
    const auto* start = static_cast<const WindowStart*>(create.lpCreateParams);
    if (!start || !start->manifest)
        return nullptr;
    // The state keeps a reference to the start's manifest, which must therefore outlive it.
    auto* state = new MainWindow(window, *start);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    return state;
}

void DestroyMainWindowState(HWND window) {
    delete MainWindowOf(window);
    // Later lookups on this window then give null, not the deleted state.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
}
