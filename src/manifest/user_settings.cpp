#include "manifest/user_settings.h"

#include <windows.h>

#include "base/files.h"
#include "base/text.h"
#include "input/keys.h"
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
    for (SettingDef& setting : manifest.settings) {
        std::wstring stored = ReadIniString(file, L"settings", setting.name, kAbsentMarker);
        setting.value = stored == kAbsentMarker ? setting.default_value : stored;
        if (setting.type == SettingType::Key)
            setting.value = FormatKeys(ParseKeys(setting.value));
    }
    UserSettings& user = manifest.user_values;
    user.extra_args = ReadIniString(file, L"launcher", L"extra_args", L"");
    user.extra_env = ReadIniString(file, L"launcher", L"extra_env", L"");
    user.show_console = ReadIniString(file, L"launcher", L"show_console", Flag(manifest.console)) == L"1";
    user.close_on_launch = ReadIniString(file, L"launcher", L"close_on_launch", L"0") == L"1";
    user.setup_source = ReadIniString(file, L"setup", L"source", L"");
    user.background = ReadIniString(file, L"appearance", L"background", L"");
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

bool IsSetupNeeded(const Manifest& manifest) {
    if (!manifest.setup.present)
        return false;
    for (const std::wstring& entry : manifest.setup.done_when) {
        std::wstring path = ResolvePath(manifest.root, ExpandPlaceholders(manifest, entry));
        if (!Exists(path))
            return true;
    }
    return false;
}
