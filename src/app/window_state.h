#pragma once
// State of the main window and its pages, owned by the UI thread and living as long
// as the window. Other threads never touch it; they post the messages of app_messages.h.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct Manifest;
struct SettingDef;

enum ControlId : int {
    kIdPlay = 1,
    kIdQuit = 2,
    kIdNavigation = 100,
    kIdSave = 101,
    kIdReset = 102,
    kIdOpenLog = 103,
    kIdOpenFolder = 104,
    kIdExtraArgs = 105,
    kIdExtraEnv = 106,
    kIdShowConsole = 107,
    kIdCloseOnLaunch = 108,
    kIdPreview = 109,
    kIdGameCopy = 110,
    kIdDiscImage = 111,
    kIdFolder = 112,
    kIdRunSetup = 113,
    kIdCancelSetup = 114,
    kIdSetupLog = 115,
    kIdProgress = 116,
    kIdSavesList = 117,
    kIdSavesFolder = 118,
    kIdRefreshSaves = 119,
    kIdRename = 120,
    kIdDelete = 121,
    kIdChooseBackground = 122,
    kIdGameArt = 123,
    kIdNoBackground = 124,
    kIdSettingBase = 1000,  // + setting index
    kIdBindingBase = 5000,  // + setting index, binding boxes of key settings
};

// One line of a page. The windows belong to the main window; a row owns nothing.
struct PageRow {
    int page = 0;
    HWND label = nullptr;
    HWND control = nullptr;
    HWND note = nullptr;
    std::vector<HWND> buttons;  // right end of the control's line, left to right
    int fixed_height = 0;       // 96-DPI units; 0 = default
    bool grow_to_text = false;
};

// The setup run kept with the window. The worker thread reads `cancel`; nothing else
// is shared across threads.
struct SetupRunState {
    HANDLE worker = nullptr;
    HANDLE job = nullptr;
    HANDLE log_file = nullptr;
    std::atomic<std::uint8_t> cancel{0};
};

struct WindowState {
    HWND window = nullptr;
    int dpi = 96;

    // Pages: positions in the navigation list.
    int page_count = 0;
    int first_page = 0;  // first page after Setup
    int saves_page = -1;
    int launcher_page = 0;
    int current_page = 0;
    std::vector<std::wstring> navigation_names;
    std::vector<PageRow> rows;

    HANDLE game_process = nullptr;
    SetupRunState setup;
    bool suppress_change = false;
    bool progress_shown = false;
    std::vector<std::wstring> step_names;
    std::vector<std::int32_t> step_states;

    HBRUSH window_brush = nullptr;      // system brush, never deleted
    HBRUSH background_brush = nullptr;  // null while no background picture is in use
    HBITMAP background_bitmap = nullptr;
    std::wstring background_description;

    HFONT normal_font = nullptr;
    HFONT small_font = nullptr;
    HFONT title_font = nullptr;

    // Rectangles for the background painter, in client pixels.
    RECT navigation_panel{};
    RECT content_panel{};
    RECT logo_box{};

    // Header and bottom bar.
    HWND title = nullptr;
    HWND subtitle = nullptr;
    HWND navigation = nullptr;
    HWND status = nullptr;
    HWND reset = nullptr;
    HWND open_folder = nullptr;
    HWND open_log = nullptr;
    HWND save = nullptr;
    HWND play = nullptr;
    HWND quit = nullptr;

    // Setup page.
    HWND intro = nullptr;
    HWND game_copy = nullptr;
    HWND disc_image = nullptr;
    HWND folder = nullptr;
    HWND game_copy_note = nullptr;
    HWND step_list = nullptr;
    HWND progress = nullptr;
    HWND setup_log = nullptr;
    HWND cancel_setup = nullptr;
    HWND run_setup = nullptr;

    // Group pages: the gamepad widget exists when a key setting names a pad position.
    HWND pad = nullptr;
    HWND pad_note = nullptr;

    // Saves page.
    HWND saves_help = nullptr;
    HWND saves_list = nullptr;
    HWND saves_note = nullptr;
    HWND saves_folder = nullptr;
    HWND refresh_saves = nullptr;
    HWND rename = nullptr;
    HWND delete_save = nullptr;

    // Launcher page.
    HWND extra_args = nullptr;
    HWND extra_env = nullptr;
    HWND show_console = nullptr;
    HWND close_on_launch = nullptr;
    HWND background_label = nullptr;
    HWND choose_background = nullptr;
    HWND game_art = nullptr;
    HWND no_background = nullptr;
    HWND preview = nullptr;
};

// The state of the one main window. Only valid while HasWindowState() is true.
WindowState& Window();
bool HasWindowState();

// The manifest and the passthrough arguments that start-up loaded.
Manifest& TheManifest();
const std::wstring& Passthrough();

// MulDiv(units, dpi, 96) with the window's current DPI.
int Scale(int units);

// Status line text.
void SetStatus(const std::wstring& text);
// The window title text to use as a message box caption: the game title.
const std::wstring& GameTitle();

// The main window handle for other threads to post to (null when there is none). The only
// piece of window state that is read off the UI thread.
HWND MainWindowForThreads();
