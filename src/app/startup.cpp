/*
 * Holds the start-up rules that need no window: reading the command line, finding launcher.ini,
 * naming and creating the mutexes, and placing the window. ParseCommandLine fills a CommandLine
 * and quotes the arguments after "--" again through QuoteArgument, so that the game splits them as
 * they were given. Both mutex names go through LocalName, and the mutexes live as long as the
 * process because their handles stay open.
 */
#include "app/startup.h"

#include "base/files.h"
#include "corvane_version.h"
#include "manifest/paths.h"

namespace {

bool NeedsQuotes(const std::wstring& arg) {
    // An empty argument needs quotes too, since without them it would vanish from the command
    // line.
    return arg.empty() || arg.find_first_of(L" \t\"") != std::wstring::npos;
}

void AppendPassthrough(std::wstring& passthrough, const std::wstring& arg) {
    // An empty argument is quoted as two double quotes, so passthrough is empty only before the
    // first one.
    if (!passthrough.empty()) {
        passthrough += L' ';
    }
    passthrough += QuoteArgument(arg);
}

}  // namespace

std::wstring VersionText() {
    return L"Corvane " CORVANE_VERSION_TEXT;
}

std::wstring UsageText() {
    // Narrow enough for a console 80 columns wide.
    return L"corvane.exe [--manifest <path>] [--play | --check | --print-launch]\r\n"
           L"            [-- <game arguments...>]\r\n"
           L"corvane.exe [--manifest <path>] --setup [--game-copy <path>] [--yes]\r\n"
           L"corvane.exe --version | --help";
}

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

// A repeated option with a value keeps the last one. --manifest or --game-copy as the final
// argument has no value and is ignored; otherwise the next argument is taken as the value,
// whatever it looks like.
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
        } else if (arg == L"--setup") {
            result.setup = true;
        } else if (arg == L"--yes") {
            result.yes = true;
        } else if (arg == L"--game-copy" && i + 1 < argv.size()) {
            result.game_copy = argv[++i];
            // Tells an empty path that was given from no path at all.
            result.game_copy_given = true;
        } else if (arg == L"--version") {
            result.version = true;
        } else if (arg == L"--help" || arg == L"-h" || arg == L"/?") {
            result.help = true;
        }
    }
    return result;
}

// Starting from C:\Games\Foo, it tries that folder and then C:\Games, and stops at the parent
// "C:". A folder that is its own parent also ends the loop.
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

namespace {

std::wstring LocalName(const std::wstring& name) {
    std::wstring local = L"Local\\" + name;
    // A backslash past the namespace prefix would name a folder in the object namespace.
    for (std::size_t i = 6; i < local.size(); ++i) {
        if (local[i] == L'\\') {
            local[i] = L'_';
        }
    }
    return local;
}

}  // namespace

std::wstring MutexName(const std::wstring& title) {
    return LocalName(L"Corvane." + title);
}

std::wstring SetupRunMutexName(const std::wstring& title) {
    return LocalName(L"CorvaneSetup." + title);
}

bool TakeInstanceMutex(const std::wstring& title) {
    // The name is built first: nothing may run between CreateMutexW and GetLastError (freeing a
    // temporary name could). The handle is never closed.
    const std::wstring name = MutexName(title);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    // CreateMutexW succeeds for an existing mutex too, and only the error code tells the
    // difference. A failed creation returns true, so it does not stop the launcher from starting.
    return !(mutex && GetLastError() == ERROR_ALREADY_EXISTS);
}

void HoldSetupRunMutex(const std::wstring& title) {
    CreateMutexW(nullptr, FALSE, SetupRunMutexName(title).c_str());  // never closed
}

std::wstring WindowTitle(const std::wstring& title) {
    return title + L" \u2013 Corvane";
}

// An 800 by 600 window on a 1920 by 1040 area at (0, 0) lands at (560, 220). A window larger than
// the area gets a negative offset and sticks out on both sides.
POINT CentredPosition(const RECT& window, const RECT& work_area) {
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    return POINT{work_area.left + (work_area.right - work_area.left - width) / 2,
                 work_area.top + (work_area.bottom - work_area.top - height) / 2};
}
