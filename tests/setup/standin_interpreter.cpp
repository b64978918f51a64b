/*
 * Lets a copy of the test program act as the command interpreter. A constant initialized at
 * start-up, before main, checks the program's own file name: under any other name the tests run as
 * usual, under the copy's name Interpret handles the command line and the process ends there.
 * StandinInterpreter makes the copy and points ComSpec at it. Tests and copy are separate
 * processes, joined by the environment and by a calls file in the copy's folder, which Interpret
 * appends to and Calls reads back.
 */
#include "standin_interpreter.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/files.h"

namespace {

constexpr wchar_t kProgramName[] = L"corvane-comspec.exe";
constexpr wchar_t kCallsFile[] = L"interpreter-calls.txt";

std::wstring ModulePath() {
    wchar_t path[kPathBufferSize];
    const DWORD length = GetModuleFileNameW(nullptr, path, kPathBufferSize);
    return std::wstring(path, length);
}

std::wstring FolderOf(const std::wstring& path) {
    return path.substr(0, path.rfind(L'\\'));
}

// Gives an empty text for a variable that is not set, is empty or does not fit. For one too long
// the system returns the size it needs, not less than the buffer's, hence the upper bound.
std::wstring Variable(const wchar_t* name) {
    wchar_t value[kPathBufferSize];
    const DWORD length = GetEnvironmentVariableW(name, value, kPathBufferSize);
    return length > 0 && length < kPathBufferSize ? std::wstring(value, length) : L"";
}

// One record per line: the three texts separated by a tab (none of them holds one).
void Record(const std::wstring& command) {
    // Each call is a process of its own, so the file is opened for appending to keep the earlier
    // records.
    std::wofstream out(std::filesystem::path(FolderOf(ModulePath()) + L"\\" + kCallsFile), std::ios::app);
    out << command << L'\t' << Variable(L"CORVANE_LINK") << L'\t' << Variable(L"CORVANE_LINK_TARGET")
        << L'\n';
}

// The text between the n-th pair of quotation marks.
std::wstring Quoted(const std::wstring& text, int n) {
    std::size_t at = 0;
    for (int i = 0; i <= n; ++i) {
        const std::size_t open = text.find(L'"', at);
        const std::size_t close = open == std::wstring::npos ? open : text.find(L'"', open + 1);
        if (close == std::wstring::npos)
            return L"";
        if (i == n)
            return text.substr(open + 1, close - open - 1);
        // Goes on after the closing mark, so pairs never overlap: in "a" "b", n = 1 gives b and
        // not the space between them.
        at = close + 1;
    }
    return L"";
}

// The interpreter's delayed expansion: on when the registry turns it on for every prompt,
// unless the command line turns it off.
bool DelayedExpansionOn(const std::wstring& switches) {
    if (switches.find(L" /v:off") != std::wstring::npos || switches.find(L" /V:OFF") != std::wstring::npos)
        return false;
    DWORD on = 0;
    DWORD bytes = sizeof(on);
    // A missing value or one of another type makes the call fail, which counts as off.
    return RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Command Processor", L"DelayedExpansion",
                        RRF_RT_REG_DWORD, nullptr, &on, &bytes) == ERROR_SUCCESS &&
           on == 1;
}

// What delayed expansion does to a line after %NAME% expansion: !NAME! becomes the variable's
// value (nothing when it is not set) and a "!" without a partner goes.
std::wstring ExpandDelayed(const std::wstring& text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'!') {
            out += text[i];
            continue;
        }
        const std::size_t close = text.find(L'!', i + 1);
        if (close == std::wstring::npos)
            continue;
        out += Variable(text.substr(i + 1, close - i - 1).c_str());
        // The loop's own step then passes the closing "!", and the inserted value is not scanned
        // again. With X set to 1, a!X!b gives a1b, while a!b gives ab.
        i = close;
    }
    return out;
}

int Interpret() {
    const std::wstring line = GetCommandLineW();
    const std::wstring marker = L" /s /c \"";
    const std::size_t at = line.find(marker);
    // /d must stand before the marker. When it is missing, find returns npos, which is greater
    // than any position, so the same comparison refuses that too.
    if (at == std::wstring::npos || line.back() != L'"' || line.find(L" /d ") > at)
        return 2;
    // Only the switches before the marker are passed, so a /v:off inside the command text does not
    // count.
    const bool delayed = DelayedExpansionOn(line.substr(0, at + 1));
    // The marker takes the outer opening quotation mark and the final - 1 the closing one; the
    // marks around the two paths stay.
    const std::wstring command = line.substr(at + marker.size(), line.size() - at - marker.size() - 1);
    // Recorded before expansion and before any failure, so a test sees the raw text even of calls
    // that make no link.
    Record(command);
    const std::wstring exit_code = Variable(L"CORVANE_STANDIN_EXIT");
    if (!exit_code.empty())
        return _wtoi(exit_code.c_str());

    wchar_t expanded[4 * kPathBufferSize];
    // The result counts the ending null and, when the buffer is too small, is the size needed, so
    // a value above the buffer's size means failure.
    const DWORD length = ExpandEnvironmentStringsW(command.c_str(), expanded, 4 * kPathBufferSize);
    if (length == 0 || length > 4 * kPathBufferSize)
        return 2;
    const std::wstring text = delayed ? ExpandDelayed(expanded) : std::wstring(expanded);
    if (text.rfind(L"mklink /J ", 0) != 0)
        return 9009;
    const std::wstring link = Quoted(text, 0);
    const std::wstring target = Quoted(text, 1);
    if (Exists(link)) {
        std::printf("Cannot create a file when that file already exists.\r\n");
        return 1;
    }
    if (!CreateDirectoryW(link.c_str(), nullptr))
        return 1;
    // As a junction may, the link is made even when its target does not exist.
    std::error_code no_target;
    // With the error code passed, a target that cannot be opened gives an iterator already at its
    // end instead of an exception. Only files directly in the target are copied.
    for (const auto& entry : std::filesystem::directory_iterator(target, no_target))
        if (entry.is_regular_file())
            CopyFileW(entry.path().c_str(), (link + L"\\" + entry.path().filename().wstring()).c_str(), TRUE);
    std::printf("Junction created for %ls <<===>> %ls\r\n", link.c_str(), target.c_str());
    return 0;
}

bool RunAsInterpreterIfAsked() {
    const std::wstring path = ModulePath();
    if (path.substr(path.rfind(L'\\') + 1) != kProgramName)
        return false;
    std::fflush(stdout);
    const int code = Interpret();
    std::fflush(stdout);
    // ExitProcess skips the C runtime's normal exit, hence the flush just before it. It also keeps
    // main, and with it the tests, from running in the copy.
    ExitProcess(static_cast<UINT>(code));
    return true;
}

// Initialization order between source files is not fixed, so code run from here must not rely on
// global objects built elsewhere.
const bool g_ran_as_interpreter = RunAsInterpreterIfAsked();

}  // namespace

StandinInterpreter::StandinInterpreter(const std::wstring& folder) : folder_(folder) {
    old_comspec_ = Variable(L"ComSpec");
    const std::wstring program = folder + L"\\" + kProgramName;
    // The copy writes its calls file beside itself, which is why Calls looks in the same folder.
    // FALSE lets it replace an earlier copy.
    CopyFileW(ModulePath().c_str(), program.c_str(), FALSE);
    SetEnvironmentVariableW(L"ComSpec", program.c_str());
}

StandinInterpreter::~StandinInterpreter() {
    // A null value removes the variable, so a ComSpec that was not set before is not left behind
    // as an empty one.
    SetEnvironmentVariableW(L"ComSpec", old_comspec_.empty() ? nullptr : old_comspec_.c_str());
}

std::vector<StandinInterpreter::Call> StandinInterpreter::Calls() const {
    std::vector<Call> calls;
    std::wifstream in(std::filesystem::path(folder_ + L"\\" + kCallsFile));
    std::wstring line;
    while (std::getline(in, line)) {
        const std::size_t first = line.find(L'\t');
        // Without a first tab, first + 1 wraps to 0 and the search again finds nothing, so the
        // line is skipped below. A missing file gives an empty list.
        const std::size_t second = line.find(L'\t', first + 1);
        if (second == std::wstring::npos)
            continue;
        calls.push_back(
            {line.substr(0, first), line.substr(first + 1, second - first - 1), line.substr(second + 1)});
    }
    return calls;
}
