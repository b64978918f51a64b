#pragma once

#include <string>

// A fresh folder under the temp folder for INI fixtures, removed with everything in it when
// the object goes. Paths are absolute Windows paths.
class IniTempFolder {
public:
    IniTempFolder();
    ~IniTempFolder();
    IniTempFolder(const IniTempFolder&) = delete;
    IniTempFolder& operator=(const IniTempFolder&) = delete;

    const std::wstring& path() const { return path_; }
    // path() + "\" + relative.
    std::wstring PathOf(const std::wstring& relative) const;
    // Writes the text (ASCII or UTF-8) with CR LF line ends, creating parent folders; returns
    // the file's full path.
    std::wstring Write(const std::wstring& relative, const std::string& text) const;
    // Creates a folder (and its parents); returns its full path.
    std::wstring MakeFolder(const std::wstring& relative) const;

private:
    std::wstring path_;
};

// Replaces every "%DIR%" in the text with the folder's path, for expected messages.
std::wstring WithFolder(const std::wstring& text, const IniTempFolder& folder);
