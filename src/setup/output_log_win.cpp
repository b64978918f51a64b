#include "setup/output_log_win.h"

#include <algorithm>

#include "base/utf8_win.h"

namespace {

constexpr DWORD kSpillChunk = 1u << 16;

// Every byte is looked at (no early stop), which the compiler turns into a few wide steps.
bool IsAscii(std::string_view bytes) {
    unsigned char any = 0;
    for (const char c : bytes)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

// Decodes `bytes` into `text` (reused from line to line); false when the bytes are not valid in
// the code page (with MB_ERR_INVALID_CHARS) or there are none.
bool Decode(std::string_view bytes, UINT code_page, DWORD flags, std::wstring& text) {
    const int size =
        MultiByteToWideChar(code_page, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (size <= 0)
        return false;
    text.resize(static_cast<std::size_t>(size));
    MultiByteToWideChar(code_page, flags, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
    return true;
}

bool IsUtf8(std::string_view bytes, std::wstring& scratch) {
    return bytes.empty() || IsAscii(bytes) || Decode(bytes, CP_UTF8, MB_ERR_INVALID_CHARS, scratch);
}

}  // namespace

UINT UsableOemCodePage(UINT reported) {
    // 0 to 3 stand for "the process's own" code pages (a locale without an OEM code page
    // answers 1), the UTF ones are what failed in the first place, and the symbol one maps
    // bytes to private characters.
    if (reported <= CP_THREAD_ACP || reported == CP_SYMBOL || reported == CP_UTF7 || reported == CP_UTF8 ||
        !IsValidCodePage(reported))
        return 437;
    return reported;
}

UINT SystemOemCodePage() {
    static const UINT code_page = [] {
        UINT reported = 0;
        if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTCODEPAGE | LOCALE_RETURN_NUMBER,
                           reinterpret_cast<LPWSTR>(&reported),
                           sizeof(reported) / sizeof(wchar_t)) != sizeof(reported) / sizeof(wchar_t))
            reported = 0;
        return UsableOemCodePage(reported);
    }();
    return code_page;
}

// Plain ASCII, most of any build's output, reads the same either way and is widened directly.
void DecodeOutputLine(std::string_view bytes, std::wstring& text) {
    if (IsAscii(bytes)) {
        text.assign(bytes.begin(), bytes.end());
        return;
    }
    if (!Decode(bytes, CP_UTF8, MB_ERR_INVALID_CHARS, text) && !Decode(bytes, SystemOemCodePage(), 0, text))
        text.clear();
}

OutputLogEncoder::OutputLogEncoder(Sink sink, UINT oem_code_page, std::size_t memory_limit)
    : sink_(std::move(sink)), oem_(oem_code_page), memory_limit_(std::max<std::size_t>(memory_limit, 1)) {
    CPINFO info{};
    oem_single_byte_ = GetCPInfo(oem_, &info) && info.MaxCharSize == 1;
}

void OutputLogEncoder::Add(std::string_view piece, bool ends_line) {
    if (!oem_line_ && IsUtf8(piece, wide_)) {
        // Nothing waiting and nothing that could read otherwise: on at once.
        if (held_.empty() && spilled_ == 0 && (ends_line || IsAscii(piece)))
            sink_(piece);
        else
            Hold(piece);
    } else {
        if (!oem_line_) {
            oem_line_ = true;
            ReleaseHeld(true);
        }
        AddOem(piece);
    }
    if (!ends_line)
        return;
    if (oem_line_) {
        DecodeOem(oem_rest_);
        oem_rest_.clear();
    } else {
        ReleaseHeld(false);
    }
    oem_line_ = false;
    sink_("\r\n");
}

void OutputLogEncoder::Hold(std::string_view bytes) {
    held_.append(bytes);
    if (held_.size() < memory_limit_ || spill_failed_)
        return;
    if (!spill_) {
        wchar_t folder[MAX_PATH + 1] = {};
        wchar_t name[MAX_PATH + 1] = {};
        if (GetTempPathW(MAX_PATH + 1, folder) && GetTempFileNameW(folder, L"cvn", 0, name)) {
            spill_ = OwnedHandle(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        }
    }
    DWORD written = 0;
    if (!spill_ ||
        !WriteFile(spill_.Get(), held_.data(), static_cast<DWORD>(held_.size()), &written, nullptr) ||
        written != held_.size()) {
        // No room for it on disk either: it waits in memory, still exact.
        spill_failed_ = true;
        return;
    }
    spilled_ += written;
    held_.clear();
}

void OutputLogEncoder::ReleaseHeld(bool oem) {
    const auto hand_on = [this, oem](std::string_view bytes) {
        if (oem)
            AddOem(bytes);
        else
            sink_(bytes);
    };
    if (spilled_ > 0) {
        LARGE_INTEGER start{};
        SetFilePointerEx(spill_.Get(), start, nullptr, FILE_BEGIN);
        std::string chunk(kSpillChunk, '\0');
        for (std::uint64_t left = spilled_; left > 0;) {
            DWORD got = 0;
            const DWORD want = static_cast<DWORD>(std::min<std::uint64_t>(left, kSpillChunk));
            if (!ReadFile(spill_.Get(), chunk.data(), want, &got, nullptr) || got == 0)
                break;
            hand_on(std::string_view(chunk).substr(0, got));
            left -= got;
        }
        SetFilePointerEx(spill_.Get(), start, nullptr, FILE_BEGIN);
        SetEndOfFile(spill_.Get());
        spilled_ = 0;
    }
    if (!held_.empty())
        hand_on(held_);
    held_.clear();
    spill_failed_ = false;
}

void OutputLogEncoder::AddOem(std::string_view bytes) {
    oem_rest_.append(bytes);
    std::size_t end = OemSafeEnd(oem_rest_);
    if (end == 0 && oem_rest_.size() >= memory_limit_)
        end = oem_rest_.size();  // no point anywhere where the code page is sure to be between characters
    if (end == 0)
        return;
    DecodeOem(std::string_view(oem_rest_).substr(0, end));
    oem_rest_.erase(0, end);
}

void OutputLogEncoder::DecodeOem(std::string_view bytes) {
    if (bytes.empty())
        return;
    if (IsAscii(bytes)) {
        sink_(bytes);
        return;
    }
    if (!Decode(bytes, oem_, 0, wide_))
        return;
    utf8_ = ToUtf8(wide_);
    sink_(utf8_);
}

std::size_t OutputLogEncoder::OemSafeEnd(std::string_view bytes) const {
    if (oem_single_byte_)
        return bytes.size();
    const auto below = [bytes](std::size_t i, unsigned limit) {
        return static_cast<unsigned char>(bytes[i]) < limit;
    };
    for (std::size_t end = bytes.size(); end > 0; --end) {
        if (oem_ == CP_UTF8) {
            // Where no sequence begun in the last three bytes can reach beyond: the system's
            // decoders differ in how much of a sequence cut short they take, so only ASCII
            // (back to where the decoding starts afresh) makes sure.
            bool ascii = true;
            for (std::size_t i = end - std::min<std::size_t>(end, 3); i < end; ++i)
                ascii = ascii && below(i, 0x80);
            if (ascii)
                return end;
        } else if (below(end - 1, 0x40)) {
            return end;  // the double-byte code pages never use such a byte in a character of two
        }
    }
    return 0;
}
