#pragma once
// How a command's output lines are decoded, and what the setup log gets for them.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/handles_win.h"

// The OEM code page of the system locale, the one console programs write in. Not GetOEMCP():
// in a process whose manifest asks for the UTF-8 code page (this launcher's does) that answers
// 65001, which would read a line that is not UTF-8 as UTF-8 again.
UINT SystemOemCodePage();
// `reported` when it names a code page that can decode a line that is not UTF-8; else 437, the
// OEM code page of the US system locale, which gives every byte a character.
UINT UsableOemCodePage(UINT reported);

// UTF-8 when the bytes are valid UTF-8, else the system's OEM code page: each line (or piece
// of a line) is decided by itself.
void DecodeOutputLine(std::string_view bytes, std::wstring& text);

// The setup log's bytes for output lines that come in pieces (LineCutter): exactly what each
// whole line gives, which is the line decoded as DecodeOutputLine decodes it, in UTF-8, and
// CR LF. A piece whose bytes depend on what the rest of its line holds (text that is valid
// UTF-8, in a line that may still turn out not to be) waits for the line's end: in memory up
// to `memory_limit` bytes, then in a temporary file, so a line of any length takes bounded
// memory. Plain ASCII reads the same either way and goes on at once.
class OutputLogEncoder {
public:
    using Sink = std::function<void(std::string_view bytes)>;

    explicit OutputLogEncoder(Sink sink, UINT oem_code_page = SystemOemCodePage(),
                              std::size_t memory_limit = std::size_t{1} << 20);
    OutputLogEncoder(const OutputLogEncoder&) = delete;
    OutputLogEncoder& operator=(const OutputLogEncoder&) = delete;

    void Add(std::string_view piece, bool ends_line);

private:
    void Hold(std::string_view bytes);
    // Hands on the waiting bytes, as they are (the line is UTF-8) or through the OEM code page.
    void ReleaseHeld(bool oem);
    void AddOem(std::string_view bytes);
    void DecodeOem(std::string_view bytes);
    // How much of `bytes` the OEM code page decodes the same alone as followed by more.
    std::size_t OemSafeEnd(std::string_view bytes) const;

    Sink sink_;
    UINT oem_;
    bool oem_single_byte_;
    std::size_t memory_limit_;
    bool oem_line_ = false;  // the current line holds bytes that are not UTF-8
    std::string held_;       // waiting bytes, after those in the spill file
    OwnedHandle spill_;      // a temporary file for waiting bytes beyond the memory limit
    bool spill_failed_ = false;
    std::uint64_t spilled_ = 0;
    std::string oem_rest_;  // bytes of an OEM line that the next bytes may still change
    std::wstring wide_;
    std::string utf8_;
};
