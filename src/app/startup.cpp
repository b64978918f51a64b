#include "app/startup.h"

#include <commctrl.h>
#include <shellapi.h>

#include "app/main_window.h"
#include "base/files.h"
#include "manifest/paths.h"

namespace {

bool NeedsQuotes(const std::wstring& arg) {
    return arg.empty() || arg.find_first_of(L" \t\"") != std::wstring::npos;
}

void AppendPassthrough(std::wstring& passthrough, const std::wstring& arg) {
    if (!passthrough.empty()) {
        passthrough += L' ';
    }
    passthrough += QuoteArgument(arg);
}

}  // namespace

std::wstring QuoteArgument(const std::wstring& arg) {
    if (!NeedsQuotes(arg)) {
        return arg;
    }
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            // Backslashes before a quote are escapes to CommandLineToArgvW: double them,
            // then escape the quote itself.
            out.append(backslashes * 2 + 1, L'\\');
        } else {
            out.append(backslashes, L'\\');
        }
        backslashes = 0;
        out += c;
    }
    // The closing quote follows: trailing backslashes would escape it.
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

CommandLine ParseCommandLine(const std::vector<std::wstring>& argv) {
    CommandLine result;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        const std::wstring& arg = argv[i];
        if (arg == L"--") {
            for (std::size_t j = i + 1; j < argv.size(); ++j) {
                AppendPassthrough(result.passthrough, argv[j]);
            }
            break;
        }
        if (arg == L"--play") {
            result.play = true;
        } else if (arg == L"--check") {
            result.check = true;
        } else if (arg == L"--print-launch") {
            result.print_launch = true;
        } else if (arg == L"--manifest" && i + 1 < argv.size()) {
            result.manifest_path = argv[++i];
        }
    }
    return result;
}

std::wstring FindManifest(const std::wstring& start_folder) {
    std::wstring folder = start_folder;
    for (;;) {
        const std::wstring candidate = folder + L"\\launcher.ini";
        if (IsFile(candidate)) {
            return candidate;
        }
        const std::wstring parent = DirectoryOf(folder);
        // "C:" is shorter than 3 characters: a drive root is only searched as the start folder.
        if (parent == folder || parent.size() < 3) {
            return std::wstring();
        }
        folder = parent;
    }
}

std::wstring MutexName(const std::wstring& title) {
    std::wstring name = L"Local\\Corvane." + title;
    // A backslash past the namespace prefix would name a folder in the object namespace.
    for (std::size_t i = 6; i < name.size(); ++i) {
        if (name[i] == L'\\') {
            name[i] = L'_';
        }
    }
    return name;
}

std::wstring WindowTitle(const std::wstring& title) {
    return title + L" \u2013 Corvane";
}

void ShowStartupError(const std::wstring& text, const std::wstring& caption) {
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

AppState& App() {
    static AppState state;
    return state;
}

WindowIcons LoadWindowIcons(HINSTANCE instance, const std::wstring& game_exe) {
    WindowIcons icons;
    if (!game_exe.empty()) {
        const UINT extracted = ExtractIconExW(game_exe.c_str(), 0, &icons.large, &icons.small, 1);
        // Wine leaves stray values in both outputs when it extracts nothing (0, or UINT_MAX for
        // a missing file); only a positive count means they are icons.
        if (extracted == 0 || extracted == UINT_MAX) {
            icons = WindowIcons();
        }
    }
    if (!icons.large) {
        if (icons.small) {
            DestroyIcon(icons.small);
            icons.small = nullptr;
        }
        LoadIconMetric(instance, MAKEINTRESOURCEW(1), LIM_LARGE, &icons.large);
        LoadIconMetric(instance, MAKEINTRESOURCEW(1), LIM_SMALL, &icons.small);
        if (!icons.large) {
            icons.large = LoadIconW(nullptr, IDI_APPLICATION);
        }
    }
    if (!icons.small) {
        icons.small = icons.large;
    }
    return icons;
}

POINT CentredPosition(const RECT& window, const RECT& work_area) {
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    return POINT{work_area.left + (work_area.right - work_area.left - width) / 2,
                 work_area.top + (work_area.bottom - work_area.top - height) / 2};
}

void RegisterMainWindowClass(HINSTANCE instance) {
    const Manifest& manifest = App().manifest;
    // The same executable that Play starts.
    const WindowIcons icons =
        LoadWindowIcons(instance, ResolvePath(manifest.root, ExpandPlaceholders(manifest, manifest.exe)));

    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.style = 0;
    window_class.lpfnWndProc = MainWindowProc;
    window_class.hInstance = instance;
    window_class.hIcon = icons.large;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    window_class.lpszClassName = L"Corvane";
    window_class.hIconSm = icons.small;
    RegisterClassExW(&window_class);
}

HWND CreateMainWindow(HINSTANCE instance) {
    HWND window = CreateWindowExW(0, L"Corvane", App().window_title.c_str(),
                                  WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 720, 520, nullptr, nullptr, instance, nullptr);
    if (!window) {
        return nullptr;
    }
    RECT bounds = {};
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    if (GetWindowRect(window, &bounds) &&
        GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const POINT corner = CentredPosition(bounds, monitor.rcWork);
        SetWindowPos(window, nullptr, corner.x, corner.y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    }
    return window;
}

int RunMessageLoop(HWND main_window) {
    HWND label_edit = nullptr;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (HWND saves_list = SavesListControl()) {
            HWND edit = reinterpret_cast<HWND>(SendMessageW(saves_list, LVM_GETEDITCONTROL, 0, 0));
            if (edit) {
                label_edit = edit;
            }
        }
        // Enter and Esc must reach an in-place rename, not press the window's buttons.
        if (label_edit && message.hwnd == label_edit) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
            continue;
        }
        if (!IsDialogMessageW(main_window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return 0;
}
