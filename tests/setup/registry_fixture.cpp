/*
 * Gives tests real keys and values under HKEY_CURRENT_USER and undoes the changes when the objects
 * go out of scope. The guards save the old value on construction and keep an empty optional when
 * there was none, which tells the destructor whether to write back or delete. A UserPathGuard
 * therefore has to exist before the test changes Path.
 */
#include "registry_fixture.h"

#include <atomic>

ScratchKey::ScratchKey() {
    // The process id separates test programs running side by side, and the counter separates
    // several keys within one of them.
    static std::atomic<unsigned> counter{0};
    subkey_ = L"Software\\CorvaneSetupTests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(counter++);
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, subkey_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    if (key)
        RegCloseKey(key);
}

ScratchKey::~ScratchKey() {
    RegDeleteTreeW(HKEY_CURRENT_USER, subkey_.c_str());
}

void ScratchKey::Set(const std::wstring& name, DWORD type, const std::wstring& text) const {
    // The size is in bytes and includes the terminating null: two characters take (2 + 1) * 2 = 6.
    RegSetKeyValueW(HKEY_CURRENT_USER, subkey_.c_str(), name.c_str(), type, text.c_str(),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void ScratchKey::SetDword(const std::wstring& name, DWORD value) const {
    RegSetKeyValueW(HKEY_CURRENT_USER, subkey_.c_str(), name.c_str(), REG_DWORD, &value, sizeof(value));
}

UserPathGuard::UserPathGuard() {
    wchar_t value[16384] = {};
    DWORD bytes = sizeof(value) - sizeof(wchar_t);
    // RRF_NOEXPAND keeps references such as %USERPROFILE% as written; expanded text would
    // otherwise be written back in their place.
    if (RegGetValueW(HKEY_CURRENT_USER, L"Environment", L"Path",
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type_, value,
                     &bytes) == ERROR_SUCCESS)
        registry_ = value;
    // The first call returns the size with the terminating null, the second the length without it,
    // so the resize drops the extra character.
    const DWORD size = GetEnvironmentVariableW(L"Path", nullptr, 0);
    if (size > 0) {
        std::wstring old(size, L'\0');
        old.resize(GetEnvironmentVariableW(L"Path", old.data(), size));
        process_ = old;
    }
}

UserPathGuard::~UserPathGuard() {
    if (registry_)
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Environment", L"Path", type_, registry_->c_str(),
                        static_cast<DWORD>((registry_->size() + 1) * sizeof(wchar_t)));
    else
        RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Environment", L"Path");
    SetEnvironmentVariableW(L"Path", process_ ? process_->c_str() : nullptr);
}

UserDwordGuard::UserDwordGuard(const std::wstring& subkey, const std::wstring& name, DWORD value)
    : subkey_(subkey), name_(name) {
    DWORD old = 0;
    DWORD bytes = sizeof(old);
    if (RegGetValueW(HKEY_CURRENT_USER, subkey_.c_str(), name_.c_str(), RRF_RT_REG_DWORD, nullptr, &old,
                     &bytes) == ERROR_SUCCESS)
        old_ = old;
    RegSetKeyValueW(HKEY_CURRENT_USER, subkey_.c_str(), name_.c_str(), REG_DWORD, &value, sizeof(value));
}

UserDwordGuard::~UserDwordGuard() {
    if (old_)
        RegSetKeyValueW(HKEY_CURRENT_USER, subkey_.c_str(), name_.c_str(), REG_DWORD, &*old_, sizeof(DWORD));
    else
        RegDeleteKeyValueW(HKEY_CURRENT_USER, subkey_.c_str(), name_.c_str());
}
