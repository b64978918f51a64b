#pragma once
// The main window's state: made in WM_NCCREATE, kept in the window's user data, handed to
// every handler and page, and ended in WM_NCDESTROY. Owned by the UI thread; other threads
// never touch it, they post the messages of app_messages.h.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_messages.h"
#include "art/art_image.h"
#include "base/gdi_win.h"
#include "base/handles_win.h"
#include "input/pad_navigation.h"
#include "manifest/manifest.h"
#include "saves/discovery.h"
#include "setup/posted_report.h"
#include "setup/setup_session.h"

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
    kIdPageScroll = 125,    // the scroll bar of a page taller than the window allows
    kIdPadHint = 126,       // the line under the bottom bar that says what the gamepad's buttons do
    kIdSettingBase = 1000,  // + setting index
    kIdBindingBase = 5000,  // + setting index, binding boxes of key settings
};

// Rows whose control the layout sizes by what it is.
enum class RowKind : std::uint8_t {
    Plain,
    Progress,   // no height until a run shows the bar
    SetupLog,   // gives the bar its room while it shows
    SavesList,  // its columns share its width
    ExtraEnv,   // 48 units high
    Preview,    // 96 units high
};

// One of the layout's last measures of a wrapped text: an unchanged text at an unchanged width
// and DPI is not measured again. A row keeps two, for the widths with and without a page
// scroll bar.
struct TextMeasure {
    std::wstring text;
    int width = -1;
    int dpi = 0;
    int height = 0;
};

// One line of a page. The windows belong to the main window; a row owns nothing.
struct PageRow {
    int page = 0;
    RowKind kind = RowKind::Plain;
    HWND label = nullptr;
    HWND control = nullptr;
    HWND note = nullptr;
    std::vector<HWND> buttons;  // right end of the control's line, left to right
    int fixed_height = 0;       // 96-DPI units; 0 = default
    bool grow_to_text = false;
    int top = 0;         // where the layout put the row within its page, in pixels, unscrolled
    int bottom = 0;      // (the note included, the gap to the next row not)
    int placed_top = 0;  // the client y its parts are at now (page scrolling moves them)
    TextMeasure note_measures[2];
    TextMeasure text_measures[2];  // of the control's text, for rows that grow to it
};

// How Play starts the watcher thread (CreateThread); a test puts in one that fails.
using ThreadStarter = HANDLE (*)(LPTHREAD_START_ROUTINE routine, void* argument);
// Whether the drive of a path has a Recycle Bin. Tests put their own answer here, since a drive
// without one cannot be made under Wine.
using RecycleBinProbe = bool (*)(const std::wstring& path);

// What start-up hands to the window it creates (CreateWindowExW's creation parameter).
struct WindowStart {
    Manifest* manifest = nullptr;  // with the user's values loaded and filters resolved
    std::wstring passthrough;      // arguments after --, for every launch
    HINSTANCE instance = nullptr;
};

// The loaded pictures and the cover-scaled canvas, kept between layout passes so that only
// a new client size (or new art) pays for scaling and blurring.
struct BackgroundArt {
    ArtImage art;
    ArtImage logo;
    ArtImage canvas;  // the art at the client size it was made for; 0 by 0 when invalid
};

// The windows of one setting's row: the app's table from setting to row, in the order of the
// manifest's settings. The setting itself holds values only.
struct SettingRow {
    HWND label = nullptr;
    HWND control = nullptr;  // the check box, list, box or binding box
    HWND note = nullptr;
    // A choice list showing a stored value it does not know, as an extra last item of the box.
    bool shows_unknown = false;
    std::wstring unknown_value;
};

struct MainWindow {
    MainWindow(HWND window, const WindowStart& start);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // MulDiv(units, dpi, 96) with the window's current DPI.
    int Scale(int units) const { return MulDiv(units, dpi, 96); }
    // Status line text.
    void SetStatus(const std::wstring& text) const;
    // SetStatus when `text` is not empty: for operations that return a failure message or nothing.
    void SetStatusIfAny(const std::wstring& text) const;
    // The row of one of the manifest's settings.
    SettingRow& RowOf(const SettingDef& setting);
    // The game title, the caption of every message box.
    const std::wstring& game_title() const { return manifest.title; }

    HWND window = nullptr;
    Manifest& manifest;  // the one start-up loaded; the window shows and changes its values
    std::wstring passthrough;
    HINSTANCE instance = nullptr;
    int dpi = 96;
    bool centred = false;  // the first layout puts the window in the middle of its work area

    // Pages: positions in the navigation list.
    int page_count = 0;
    int first_page = 0;  // first page after Setup
    int saves_page = -1;
    int launcher_page = 0;
    int current_page = 0;
    std::vector<std::wstring> navigation_names;
    std::vector<PageRow> rows;
    std::vector<SettingRow> setting_rows;  // one for each of the manifest's settings

    OwnedHandle game_process;                    // the running game, while the window waits for it to exit
    SetupSession setup;                          // the run of Run setup, while there is one
    std::shared_ptr<PostedReport> setup_report;  // that run's door out, shared with its worker
    bool suppress_change = false;
    bool preview_pending = false;  // the preview's text waits for the first paint (launcher_page.h)
    bool progress_shown = false;
    std::vector<std::wstring> step_names;
    std::vector<std::int32_t> step_states;

    BackgroundArt art;
    HBRUSH window_brush = nullptr;  // system brush, never deleted
    OwnedBrush background_brush;    // empty while no background picture is in use
    OwnedBitmap background_bitmap;
    std::wstring background_description;

    OwnedFont normal_font;
    OwnedFont small_font;
    OwnedFont title_font;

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
    bool has_pad = false;  // set when the pages are built, before the widget is made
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
    std::vector<SaveEntry> saves;  // from the last refresh; list item i is saves[i]
    HWND label_edit = nullptr;     // the in-place rename's edit, while one is open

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

    // Pages taller than the monitor allows (page_scroll.h): the band the page rows share, each
    // page's height and scroll position, in pixels at scroll_dpi.
    HWND page_scroll_bar = nullptr;
    int page_band_top = 0;
    int page_band_height = 0;
    std::vector<int> page_heights;
    std::vector<int> page_scroll;
    int scroll_dpi = 96;

    // The focus hook of page scrolling (page_scroll.h), while the window exists.
    HHOOK focus_hook = nullptr;

    // Gamepad navigation (pad_control.h): the buttons' meaning, the hint line under the bottom
    // bar (shown from the pad's first use until the mouse or keyboard is used), where the mouse
    // pointer was when it was shown, the hook that sees the mouse and keyboard, and whether a
    // menu of the window is open (its own loop then reads the keys).
    PadNavigator pad_navigator;
    HWND pad_hint = nullptr;
    bool pad_hint_shown = false;
    POINT pad_hint_cursor{};
    HHOOK input_hook = nullptr;
    bool menu_open = false;

    // Test seams: how Play starts its watcher, whether a drive has a Recycle Bin (null: ask the
    // system), how the setup run's report posts (empty: PostMessageW), what the setup worker
    // runs (empty: SetupWorker) and how long closing the window waits for a cancelled worker.
    ThreadStarter start_watcher = nullptr;
    RecycleBinProbe recycle_bin_probe = nullptr;
    MessagePoster setup_poster;
    SetupSession::Worker setup_worker;
    DWORD setup_close_wait_ms = 30000;
    // The window in front and the clock of the gamepad's repeats, for the pad (empty:
    // GetForegroundWindow and GetTickCount64). Tests run beside programs that may take the front.
    std::function<HWND()> pad_foreground;
    std::function<std::uint64_t()> pad_clock;
};

// Tells the window of a page's event (WM_APP_PAGE_EVENT, sent: handled before this returns).
void TellWindow(const MainWindow& w, PageEvent event);

// The state of a main window ("Corvane" class), or null for any other window or before
// WM_NCCREATE and after WM_NCDESTROY.
MainWindow* MainWindowOf(HWND window);
// WM_NCCREATE makes the state from the creation parameter and keeps it in the window's user
// data; WM_NCDESTROY ends it, and every owner in it closes what it holds then.
MainWindow* CreateMainWindowState(HWND window, const CREATESTRUCTW& create);
void DestroyMainWindowState(HWND window);
