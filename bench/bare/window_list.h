/*
 * Turns a window tree into text and back. FormatWindowList writes the DLL records and then the
 * windows, escaping free text so that tabs and line breaks stay unambiguous; ParseWindowList
 * splits on the raw separators first and unescapes each field afterwards. The two must agree on
 * field order and count, so a new field in ListedWindow has to be added to both.
 */
#pragma once
// The start-up benchmark's description of a window tree, as the bare program rebuilds it:
// one line per window (class, styles, rectangle, text, item count), then the DLLs to load.
// Stored as UTF-16 text, one record a line, fields separated by tabs.

#include <cstdint>
#include <string>
#include <vector>

struct ListedWindow {
    int parent = -1;  // index of the parent in the list; -1 for the top-level window
    std::wstring class_name;
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    int id = 0;
    int x = 0, y = 0, width = 0, height = 0;  // in the parent's client coordinates (screen for -1)
    int items = 0;                            // list box and combo box items
    std::wstring text;
};

struct WindowList {
    std::vector<ListedWindow> windows;
    std::vector<std::wstring> dlls;
};

// Escapes the two separators, the carriage return and the backslash itself, so a text of A, tab, B
// is stored as A\tB and cannot split a record.
inline std::wstring EscapeField(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\t' || c == L'\n' || c == L'\r' || c == L'\\') {
            out += L'\\';
            out += c == L'\t' ? L't' : c == L'\n' ? L'n' : c == L'\r' ? L'r' : L'\\';
        } else {
            out += c;
        }
    }
    return out;
}

inline std::wstring UnescapeField(const std::wstring& text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash with nothing after it is kept as it is; before a character other than t, n
        // or r it is dropped and that character stays.
        if (text[i] == L'\\' && i + 1 < text.size()) {
            wchar_t c = text[++i];
            out += c == L't' ? L'\t' : c == L'n' ? L'\n' : c == L'r' ? L'\r' : c;
        } else {
            out += text[i];
        }
    }
    return out;
}

inline std::wstring FormatWindowList(const WindowList& list) {
    std::wstring out;
    for (const std::wstring& dll : list.dlls)
        out += L"dll\t" + EscapeField(dll) + L"\n";
    for (const ListedWindow& w : list.windows) {
        out += L"window";
        // Widened to long long so that a style with its top bit set, such as 0x80000000, is
        // written as 2147483648 and not as a negative number.
        for (long long n :
             {static_cast<long long>(w.parent), static_cast<long long>(w.style),
              static_cast<long long>(w.ex_style), static_cast<long long>(w.id), static_cast<long long>(w.x),
              static_cast<long long>(w.y), static_cast<long long>(w.width), static_cast<long long>(w.height),
              static_cast<long long>(w.items)})
            out += L"\t" + std::to_wstring(n);
        out += L"\t" + EscapeField(w.class_name) + L"\t" + EscapeField(w.text) + L"\n";
    }
    return out;
}

// Keeps empty fields and returns at least one field even for an empty line, which is why the
// parser may read f[0] unchecked.
inline std::vector<std::wstring> SplitFields(const std::wstring& line) {
    std::vector<std::wstring> fields(1);
    for (wchar_t c : line) {
        if (c == L'\t')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

inline WindowList ParseWindowList(const std::wstring& text) {
    WindowList list;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L'\n', start);
        // The last record may lack its line break.
        if (end == std::wstring::npos)
            end = text.size();
        std::vector<std::wstring> f = SplitFields(text.substr(start, end - start));
        start = end + 1;
        // Records are recognised by tag and exact field count; others, blank lines included, are
        // skipped. A window has 12 fields: the tag, nine numbers, the class name and the text.
        if (f[0] == L"dll" && f.size() == 2) {
            list.dlls.push_back(UnescapeField(f[1]));
        } else if (f[0] == L"window" && f.size() == 12) {
            ListedWindow w;
            w.parent = std::stoi(f[1]);
            // Read through stoll because styles above 2147483647 do not fit in the int that stoi
            // returns.
            w.style = static_cast<std::uint32_t>(std::stoll(f[2]));
            w.ex_style = static_cast<std::uint32_t>(std::stoll(f[3]));
            w.id = std::stoi(f[4]);
            w.x = std::stoi(f[5]);
            w.y = std::stoi(f[6]);
            w.width = std::stoi(f[7]);
            w.height = std::stoi(f[8]);
            w.items = std::stoi(f[9]);
            w.class_name = UnescapeField(f[10]);
            w.text = UnescapeField(f[11]);
            list.windows.push_back(std::move(w));
        }
    }
    return list;
}
