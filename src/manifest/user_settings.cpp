#include "manifest/user_settings.h"

#include <windows.h>

#include "base/files.h"
#include "base/text.h"
#include "input/keys.h"
#include "manifest/game_files.h"
#include "manifest/ini.h"
#include "manifest/paths.h"

namespace {

std::function<void(Manifest&)>& BackgroundChangedHandler() {
    static std::function<void(Manifest&)> handler;
    return handler;
}

const wchar_t* Flag(bool on) {
    return on ? L"1" : L"0";
}

}  // namespace

void LoadUserSettings(Manifest& manifest) {
    const std::wstring& file = manifest.user_settings;
    // Before the first Save there is no file: every value is its default, and no profile call
    // is needed to find that out.
    const bool exists = IsFile(file);
    auto read = [&](const wchar_t* section) { return exists ? ReadIniKeys(file, section) : IniKeys{}; };
    const IniKeys settings = read(L"settings");
    for (SettingDef& setting : manifest.settings) {
        std::wstring stored = exists ? IniValue(settings, setting.name, kAbsentMarker) : kAbsentMarker;
        setting.value = stored == kAbsentMarker ? setting.default_value : stored;
        if (setting.type == SettingType::Key)
            setting.value = FormatKeys(ParseKeys(setting.value));
    }
    UserSettings& user = manifest.user_values;
    const IniKeys launcher = read(L"launcher");
    user.extra_args = IniValue(launcher, L"extra_args", L"");
    user.extra_env = IniValue(launcher, L"extra_env", L"");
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

std::wstring SaveFailedText(const std::wstring& file) {
    return L"Could not save the settings to " + file + L" (is its folder missing or read-only?)";
}

bool SaveUserSettings(const Manifest& manifest) {
    const std::wstring& file = manifest.user_settings;
    // Every value is attempted even after a failure, so one bad write loses no other value.
    bool saved = true;
    for (const SettingDef& setting : manifest.settings)
        saved &= WriteIniString(file, L"settings", setting.name, setting.value);
    const UserSettings& user = manifest.user_values;
    saved &= WriteIniString(file, L"launcher", L"extra_args", user.extra_args);
    saved &= WriteIniString(file, L"launcher", L"extra_env", user.extra_env);
    saved &= WriteIniString(file, L"launcher", L"show_console", Flag(user.show_console));
    saved &= WriteIniString(file, L"launcher", L"close_on_launch", Flag(user.close_on_launch));
    return saved;
}

void SetBackgroundChoice(Manifest& manifest, const std::wstring& value) {
    manifest.user_values.background = value;
    WriteIniString(manifest.user_settings, L"appearance", L"background", value);
    if (BackgroundChangedHandler())
        BackgroundChangedHandler()(manifest);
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
thread_local SetupNeededMemo g_setup_needed;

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
    if (memo.manifest != &manifest) {
        memo.needed = LookForSetupFiles(manifest);
        memo.manifest = &manifest;
    }
    return memo.needed;
}

SetupNeededOnce::SetupNeededOnce() {
    ++g_setup_needed.holders;
}

SetupNeededOnce::~SetupNeededOnce() {
    if (--g_setup_needed.holders == 0)
        g_setup_needed.manifest = nullptr;
}
