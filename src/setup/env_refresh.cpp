#include "setup/env_refresh.h"

#include "base/text.h"
#include "manifest/paths.h"
#include "setup/runner.h"

std::wstring ReadRegistryPath(HKEY root, const std::wstring& subkey) {
    const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    DWORD size = 0;
    if (RegGetValueW(root, subkey.c_str(), L"Path", flags, nullptr, nullptr, &size) != ERROR_SUCCESS ||
        size == 0)
        return std::wstring();
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegGetValueW(root, subkey.c_str(), L"Path", flags, nullptr, text.data(), &bytes) != ERROR_SUCCESS)
        return std::wstring();
    text.resize(text.find(L'\0') == std::wstring::npos ? text.size() : text.find(L'\0'));
    if (text.find(L'%') != std::wstring::npos)
        text = ExpandPercentVariables(text);
    return text;
}

std::wstring MergeRegistryPath(const std::wstring& machine, const std::wstring& user,
                               const std::wstring& old_path) {
    std::wstring merged = machine;
    if (!user.empty())
        merged = merged.empty() ? user : merged + L";" + user;
    if (merged.empty())
        return old_path;
    std::wstring seen = L";" + ToLower(merged) + L";";
    for (const std::wstring& piece : Split(old_path, L';')) {
        const std::wstring t = Trim(piece);
        if (t.empty() || seen.find(L";" + ToLower(t) + L";") != std::wstring::npos)
            continue;
        merged += L";" + t;
        seen += ToLower(t) + L";";
    }
    return merged;
}

void RefreshPathFromRegistry(SetupRun& run) {
    const RegistryPathKeys& keys = run.work.path_keys;
    const std::wstring machine = ReadRegistryPath(keys.machine_root, keys.machine_key);
    const std::wstring user = ReadRegistryPath(keys.user_root, keys.user_key);
    if (machine.empty() && user.empty())
        return;
    std::wstring& path = run.work.environment[L"Path"];
    path = MergeRegistryPath(machine, user, path);
    // The launcher's own environment too, so that a game started later finds the new tools.
    SetEnvironmentVariableW(L"Path", path.c_str());
}
