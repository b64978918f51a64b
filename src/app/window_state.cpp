#include "app/window_state.h"

#include <atomic>
#include <memory>

namespace {

std::unique_ptr<WindowState> g_state;
std::atomic<HWND> g_window_for_threads{nullptr};

}  // namespace

AppState& App() {
    static AppState state;
    return state;
}

WindowState& Window() {
    return *g_state;
}

bool HasWindowState() {
    return g_state != nullptr;
}

WindowState& CreateWindowState(HWND window) {
    g_state = std::make_unique<WindowState>();
    g_state->window = window;
    g_window_for_threads = window;
    return *g_state;
}

void DestroyWindowState() {
    g_window_for_threads = nullptr;
    g_state.reset();
}

HWND MainWindowForThreads() {
    return g_window_for_threads.load();
}

Manifest& TheManifest() {
    return App().manifest;
}

const std::wstring& Passthrough() {
    return App().passthrough;
}

const std::wstring& GameTitle() {
    return App().manifest.title;
}

int Scale(int units) {
    return MulDiv(units, Window().dpi, 96);
}

void SetStatus(const std::wstring& text) {
    if (HasWindowState() && Window().status)
        SetWindowTextW(Window().status, text.c_str());
}

HWND SavesListControl() {
    return HasWindowState() ? Window().saves_list : nullptr;
}

HWND PlayButton() {
    return HasWindowState() ? Window().play : nullptr;
}

void CancelSetupRun(SetupRunState& run) {
    if (!run.worker)
        return;
    run.cancel.exchange(1);
    if (run.job)
        TerminateJobObject(run.job.Get(), 1);
}

void SetStatusIfAny(const std::wstring& text) {
    if (!text.empty())
        SetStatus(text);
}
