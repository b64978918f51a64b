#pragma once
// Small builders shared by the launch tests: in-memory manifests and settings, and a guard
// that sets a variable in the test process's own environment for one test.

#include <windows.h>

#include <optional>
#include <string>

#include "manifest/manifest.h"

// Sets (or with no value removes) a variable of this process and puts the old state back.
class ScopedVariable {
public:
    ScopedVariable(const std::wstring& name, const std::optional<std::wstring>& value) : name_(name) {
        const DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
        if (size > 0) {
            std::wstring old(size, L'\0');
            old.resize(GetEnvironmentVariableW(name.c_str(), old.data(), size));
            old_ = old;
        }
        SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
    }
    ~ScopedVariable() { SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::wstring name_;
    std::optional<std::wstring> old_;
};

// A manifest as LoadManifest would leave it for `[game] exe=` alone, rooted at `root`.
inline Manifest TestManifest(const std::wstring& root, const std::wstring& exe = L"game.exe") {
    Manifest manifest;
    manifest.root = root;
    manifest.path = root + L"\\launcher.ini";
    manifest.user_settings = root + L"\\launcher.user.ini";
    manifest.title = L"Test Game";
    manifest.exe = exe;
    manifest.workdir = L"{root}";
    return manifest;
}

inline SettingDef TestSetting(const std::wstring& name, SettingType type, const std::wstring& env,
                              const std::wstring& arg, const std::wstring& value) {
    SettingDef setting;
    setting.name = name;
    setting.label = name;
    setting.type = type;
    setting.env = env;
    setting.arg = arg;
    setting.value = value;
    return setting;
}
