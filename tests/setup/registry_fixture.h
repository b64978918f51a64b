#pragma once
// Registry values for the path refresh tests: a scratch key under HKCU removed afterwards,
// and a guard that puts the user's real Path value (and the process's Path) back.

#include <windows.h>

#include <optional>
#include <string>

class ScratchKey {
public:
    ScratchKey();
    ~ScratchKey();
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;
    const std::wstring& subkey() const { return subkey_; }  // under HKEY_CURRENT_USER
    void Set(const std::wstring& name, DWORD type, const std::wstring& text) const;
    void SetDword(const std::wstring& name, DWORD value) const;

private:
    std::wstring subkey_;
};

// Keeps HKCU\Environment "Path" and this process's "Path" as they were.
class UserPathGuard {
public:
    UserPathGuard();
    ~UserPathGuard();
    UserPathGuard(const UserPathGuard&) = delete;
    UserPathGuard& operator=(const UserPathGuard&) = delete;

private:
    std::optional<std::wstring> registry_;
    DWORD type_ = REG_EXPAND_SZ;
    std::optional<std::wstring> process_;
};

// Sets a DWORD value of a key under HKEY_CURRENT_USER for as long as the object lives; then the
// old value comes back, or none when there was none.
class UserDwordGuard {
public:
    UserDwordGuard(const std::wstring& subkey, const std::wstring& name, DWORD value);
    ~UserDwordGuard();
    UserDwordGuard(const UserDwordGuard&) = delete;
    UserDwordGuard& operator=(const UserDwordGuard&) = delete;

private:
    std::wstring subkey_;
    std::wstring name_;
    std::optional<DWORD> old_;
};
