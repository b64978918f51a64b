#include "support/test_paths.h"

std::wstring ToWindowsPath(const std::string& path) {
    std::wstring out;
    if (!path.empty() && path.front() == '/') {
        out = L"Z:";
    }
    // CMake paths here are ASCII; anything else would need a code-page conversion.
    for (const char c : path) {
        out.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c)));
    }
    while (out.size() > 3 && out.back() == L'\\') {
        out.pop_back();
    }
    return out;
}

std::wstring BuildDir() {
    return ToWindowsPath(CORVANE_BINARY_DIR);
}

std::wstring SourceDir() {
    return ToWindowsPath(CORVANE_SOURCE_DIR);
}

std::wstring BuiltProgram(const std::wstring& name) {
    return BuildDir() + L"\\" + name;
}

std::wstring SourcePath(const std::wstring& relative) {
    std::wstring path = SourceDir() + L"\\" + relative;
    for (wchar_t& c : path) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    return path;
}
