/*
 * Moves values between the manifest in memory and the user settings file, and answers whether the
 * game still needs its setup. Loading checks that the file can be read before it fills in the
 * settings and launcher options. Saving, of everything or of one value, ends in WriteUserSettings,
 * which works on a temporary copy and swaps it in last. SetBackgroundChoice also tells a
 * process-wide handler. IsSetupNeeded looks at the disk on each call, unless a SetupNeededOnce
 * lives on the thread and lets calls share a thread-local answer.
 */
#include "manifest/user_settings.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "base/errors.h"
#include "base/files.h"
#include "base/handles_win.h"
#include "base/text.h"
#include "input/keys.h"
#include "manifest/game_files.h"
#include "manifest/ini.h"
#include "manifest/paths.h"

namespace {

// A static inside a function is built at first use, so the order of static initialisation does not
// matter. The reference lets the setter assign through it.
std::function<void(Manifest&)>& BackgroundChangedHandler() {
    static std::function<void(Manifest&)> handler;
    return handler;
}

const wchar_t* Flag(bool on) {
    return on ? L"1" : L"0";
}

// More than any settings file the launcher writes; a larger one is not read into memory.
constexpr std::size_t kMaxUserSettingsBytes = std::size_t{256} << 20;

std::function<unsigned long(const std::wstring&)>& WriteFault() {
    static std::function<unsigned long(const std::wstring&)> fault;
    return fault;
}

// The file's bytes copied to `temp` (an empty `temp` when there is no file yet), so that the
// keys the launcher does not write survive. The error code, or 0.
DWORD CopyForRewrite(const std::wstring& file, const std::wstring& temp) {
    std::vector<std::uint8_t> bytes;
    if (IsFile(file)) {
        const OwnedHandle in(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        LARGE_INTEGER size{};
        if (!in || !GetFileSizeEx(in.Get(), &size))
            return GetLastError();
        // Tested before the resize; the cap, 268435456 bytes, also keeps the size within the DWORD
        // that ReadFile and WriteFile take.
        if (static_cast<std::uint64_t>(size.QuadPart) > kMaxUserSettingsBytes)
            return ERROR_FILE_TOO_LARGE;
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD got = 0;
        if (!bytes.empty() &&
            !ReadFile(in.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr))
            return GetLastError();
        // Fewer bytes than the size promised, as when the file shrank meanwhile, must not become
        // the new file.
        if (got != bytes.size())
            return ERROR_READ_FAULT;
    }
    // CREATE_ALWAYS empties a copy left from an earlier write, so nothing of it gets mixed in.
    const OwnedHandle out(
        CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out)
        return GetLastError();
    DWORD written = 0;
    if (!bytes.empty() &&
        !WriteFile(out.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        return GetLastError();
    if (written != bytes.size())
        return ERROR_DISK_FULL;
    return 0;
}

}  // namespace

void LoadUserSettings(Manifest& manifest) {
    const std::wstring& file = manifest.user_settings;
    // Before the first Save there is no file: every value is its default, and no profile call
    // is needed to find that out. The profile functions read a file they cannot open as an
    // empty one, so it is read here first to tell such a file from a missing one.
    bool exists = IsFile(file);
    manifest.user_values.unreadable.clear();
    if (exists) {
        std::vector<std::uint8_t> bytes;
        if (!ReadWholeFile(file, kMaxUserSettingsBytes, bytes, manifest.user_values.unreadable))
            exists = false;
    }
    // Defined after the check above has settled `exists`; without a readable file each section
    // comes back empty.
    auto read = [&](const wchar_t* section) { return exists ? ReadIniKeys(file, section) : IniKeys{}; };
    const IniKeys settings = read(L"settings");
    for (SettingDef& setting : manifest.settings) {
        // The marker tells a missing key from one stored empty: the first takes the default, the
        // second stays empty. Choice lists are not touched here, so it takes ResolveAllFilters to
        // match them to the loaded values.
        std::wstring stored = exists ? IniValue(settings, setting.name, kAbsentMarker) : kAbsentMarker;
        setting.value = stored == kAbsentMarker ? setting.default_value : stored;
        if (setting.type == SettingType::Key)
            setting.value = FormatKeys(ParseKeys(setting.value));
    }
    UserSettings& user = manifest.user_values;
    const IniKeys launcher = read(L"launcher");
    user.extra_args = IniValue(launcher, L"extra_args", L"");
    user.extra_env = IniValue(launcher, L"extra_env", L"");
    // Unless a choice is stored, the manifest's own console flag decides.
    user.show_console = IniValue(launcher, L"show_console", Flag(manifest.console)) == L"1";
    user.close_on_launch = IniValue(launcher, L"close_on_launch", L"0") == L"1";
    user.setup_source = IniValue(read(L"setup"), L"source", L"");
    user.background = IniValue(read(L"appearance"), L"background", L"");
    // ReadIniSection's rule: a line counts unless it begins with "#" (";" lines never arrive).
    user.launcher_values_stored = false;
    for (const auto& [key, value] : launcher.values)
        if (key.empty() || key[0] != L'#')
            user.launcher_values_stored = true;
}

std::wstring WriteUserSettings(const std::wstring& file, const std::vector<UserSettingsWrite>& writes) {
    const std::wstring temp = TempNameOf(file);
    // The code comes in as an argument, so GetLastError has been read before DeleteFileW can
    // change it. A code of 0 is replaced, since its system text would speak of success.
    auto failed = [&](DWORD code) {
        DeleteFileW(temp.c_str());
        return L"Could not write " + file + L": " + SystemErrorText(code ? code : ERROR_WRITE_FAULT);
    };
    // Windows refuses to move a file over a read-only one; Wine does not. Either way the
    // player made it read-only, so it stays as it is.
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return failed(ERROR_ACCESS_DENIED);
    if (const DWORD code = CopyForRewrite(file, temp))
        return failed(code);
    for (const UserSettingsWrite& write : writes) {
        if (!WriteIniString(temp, write.section, write.key, write.value))
            return failed(GetLastError());
    }
    if (WriteFault())
        if (const DWORD code = WriteFault()(temp))
            return failed(code);
    // The real file is changed only here, after each step on the copy has succeeded. Write-through
    // makes the call wait until the move has reached the disk.
    if (!MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return failed(GetLastError());
    return {};
}

void SetUserSettingsWriteFault(std::function<unsigned long(const std::wstring& temp)> fault) {
    WriteFault() = std::move(fault);
}

// Defaults are written out like other values, so the next load takes them from the file and not
// from the manifest. Background and setup source are left out; the copy carries over what the file
// holds for them.
bool SaveUserSettings(const Manifest& manifest, std::wstring& error) {
    std::vector<UserSettingsWrite> writes;
    for (const SettingDef& setting : manifest.settings)
        writes.push_back({L"settings", setting.name, setting.value});
    const UserSettings& user = manifest.user_values;
    writes.push_back({L"launcher", L"extra_args", user.extra_args});
    writes.push_back({L"launcher", L"extra_env", user.extra_env});
    writes.push_back({L"launcher", L"show_console", Flag(user.show_console)});
    writes.push_back({L"launcher", L"close_on_launch", Flag(user.close_on_launch)});
    error = WriteUserSettings(manifest.user_settings, writes);
    return error.empty();
}

bool SaveUserSettings(const Manifest& manifest) {
    std::wstring error;
    return SaveUserSettings(manifest, error);
}

std::wstring StoreUserSetting(const Manifest& manifest, const std::wstring& section, const std::wstring& key,
                              const std::wstring& value) {
    return WriteUserSettings(manifest.user_settings, {{section, key, value}});
}

std::wstring SetBackgroundChoice(Manifest& manifest, const std::wstring& value) {
    // Changed in memory first, and the handler runs even when the write failed, so the window can
    // follow the new choice either way.
    manifest.user_values.background = value;
    std::wstring error = StoreUserSetting(manifest, L"appearance", L"background", value);
    if (BackgroundChangedHandler())
        BackgroundChangedHandler()(manifest);
    return error;
}

void SetBackgroundChangedHandler(std::function<void(Manifest&)> handler) {
    BackgroundChangedHandler() = std::move(handler);
}

namespace {

struct SetupNeededMemo {
    int holders = 0;
    const Manifest* manifest = nullptr;  // whose answer `needed` is; null: none yet
    bool needed = false;
};
// One per thread, so it needs no lock, and a holder on one thread does not affect answers on
// another.
thread_local SetupNeededMemo g_setup_needed;

// An unfinished extraction counts as setup needed even when every done_when path is there, so it
// is asked about first. Without one, an empty done_when list gives false.
bool LookForSetupFiles(const Manifest& manifest) {
    if (!manifest.setup.present)
        return false;
    const SetupSpec& setup = manifest.setup;
    if (!setup.game_dir.empty() &&
        IsExtractionUnfinished(ResolvePath(manifest.root, ExpandPlaceholders(manifest, setup.game_dir))))
        return true;
    for (const std::wstring& entry : manifest.setup.done_when) {
        std::wstring path = ResolvePath(manifest.root, ExpandPlaceholders(manifest, entry));
        if (!Exists(path))
            return true;
    }
    return false;
}

}  // namespace

bool IsSetupNeeded(const Manifest& manifest) {
    SetupNeededMemo& memo = g_setup_needed;
    if (memo.holders == 0)
        return LookForSetupFiles(manifest);
    // The memo holds one answer, for one manifest known by its address; asking about another
    // replaces it.
    if (memo.manifest != &manifest) {
        memo.needed = LookForSetupFiles(manifest);
        memo.manifest = &manifest;
    }
    return memo.needed;
}

// Counted, so that holders may nest: the memo lasts until the outermost one is gone.
SetupNeededOnce::SetupNeededOnce() {
    ++g_setup_needed.holders;
}

SetupNeededOnce::~SetupNeededOnce() {
    // Forgetting the manifest makes the next stretch look at the files again. `needed` may stay as
    // it is, because it is read only once the manifest matches.
    if (--g_setup_needed.holders == 0)
        g_setup_needed.manifest = nullptr;
}
