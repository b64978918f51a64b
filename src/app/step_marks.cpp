/*
 * Draws the step list with its leading marks even when the list's font lacks their glyphs.
 * DrawStepListText first measures where each marked line begins, then asks ChooseMarkSource how
 * each kind of mark can be drawn. It draws the whole text with the unavailable marks clipped out,
 * and finally fills those gaps from a fallback font or with DrawMarkShape. The measuring and the
 * drawing must use the same font and flags, or the marks would land beside their lines.
 */
#include "app/step_marks.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "base/gdi_win.h"

namespace {

constexpr wchar_t kCircle = L'\u25CB';
constexpr wchar_t kTriangle = L'\u25B6';
constexpr wchar_t kCheck = L'\u2714';
constexpr wchar_t kCross = L'\u2716';
constexpr wchar_t kDash = L'\u2013';

constexpr UINT kTextFlags = DT_WORDBREAK | DT_NOPREFIX;  // as the layout measures the list

bool IsMark(wchar_t c) {
    return c == kCircle || c == kTriangle || c == kCheck || c == kCross || c == kDash;
}

// Tests the font selected into the DC at that moment, so the caller selects it first. The flag
// makes a missing glyph come back as 0xFFFF.
bool HasGlyph(HDC dc, wchar_t mark) {
    WORD index = 0;
    return GetGlyphIndicesW(dc, &mark, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == 1 && index != 0xFFFF;
}

// The list's font in another face, or nothing when the system would put another face in its
// place (that face's glyphs are not what was asked for).
OwnedFont FallbackFont(HDC dc, HFONT list_font, const wchar_t* face) {
    LOGFONTW wanted{};
    if (!GetObjectW(list_font, sizeof(wanted), &wanted))
        return {};
    wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    // wcsncpy adds no terminator when the name fills the buffer, so the last place is set here.
    wanted.lfFaceName[LF_FACESIZE - 1] = 0;
    // Keeps the list font's character set from steering the font mapper away from the wanted face.
    wanted.lfCharSet = DEFAULT_CHARSET;
    OwnedFont font(CreateFontIndirectW(&wanted));
    if (!font)
        return {};
    // Declared after the font, so on an early return it is destroyed first and the font is no
    // longer selected when it is deleted.
    const SelectGuard selected(dc, font.Get());
    wchar_t got[LF_FACESIZE] = {};
    if (!GetTextFaceW(dc, LF_FACESIZE, got) || _wcsicmp(got, wanted.lfFaceName) != 0)
        return {};
    return font;
}

OwnedPen StrokePen(COLORREF colour, int width) {
    LOGBRUSH brush{BS_SOLID, colour, 0};
    // The round ends and joins need a geometric pen; the width is kept at 1 or more because MulDiv
    // can round it down to 0.
    return OwnedPen(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                                 static_cast<DWORD>(std::max(width, 1)), &brush, 0, nullptr));
}

// The mark as lines and areas in the text colour, in a square of side `size` whose bottom is the
// text's baseline, so it stands where a glyph would.
void DrawMarkShape(HDC dc, wchar_t mark, int left, int baseline, int size, int dpi) {
    const COLORREF colour = GetTextColor(dc);
    // At 96 DPI the strokes are 1 and 2 pixels wide; at 144 DPI they are 2 and 3, as MulDiv rounds
    // 1.5 up.
    const int thin = MulDiv(1, dpi, 96);
    const int heavy = MulDiv(2, dpi, 96);
    const int top = baseline - size;
    // Maps a 16 by 16 grid onto the square, so the shapes keep their form at any size. With a size
    // of 12, at(15, 8) lies 11 pixels right and 6 down, since 11.25 rounds to 11.
    const auto at = [&](int x_per_16, int y_per_16) {
        return POINT{left + MulDiv(size, x_per_16, 16), top + MulDiv(size, y_per_16, 16)};
    };
    const OwnedPen pen = StrokePen(colour, mark == kCheck || mark == kCross ? heavy : thin);
    const SelectGuard with_pen(dc, pen.Get());
    switch (mark) {
        case kCircle: {
            const SelectGuard hollow(dc, GetStockObject(NULL_BRUSH));
            // The pen straddles the outline, so half its width is taken off to keep the circle
            // inside the square.
            const int inset = thin / 2;
            Ellipse(dc, left + inset, top + inset, left + size - inset, top + size - inset);
            break;
        }
        case kTriangle: {
            const OwnedBrush fill(CreateSolidBrush(colour));
            const SelectGuard filled(dc, fill.Get());
            const POINT corners[] = {at(3, 1), at(15, 8), at(3, 15)};
            Polygon(dc, corners, 3);
            break;
        }
        case kCheck: {
            const POINT stroke[] = {at(2, 9), at(6, 14), at(15, 2)};
            Polyline(dc, stroke, 3);
            break;
        }
        case kCross: {
            const POINT first[] = {at(3, 3), at(13, 13)};
            const POINT second[] = {at(13, 3), at(3, 13)};
            Polyline(dc, first, 2);
            Polyline(dc, second, 2);
            break;
        }
        default: {  // the dash, at the height of a dash in text
            const POINT stroke[] = {at(2, 10), at(14, 10)};
            Polyline(dc, stroke, 2);
            break;
        }
    }
}

struct MarkLine {
    wchar_t mark = 0;
    int top = 0;
};

}  // namespace

// Tries the cheapest source first: the list's own font, then the fallback faces in the order
// given, and the drawn shape when none of them has the glyph. A face that is not available is
// passed over.
MarkChoice ChooseMarkSource(HDC dc, HFONT list_font, wchar_t mark,
                            std::span<const wchar_t* const> fallbacks) {
    {
        const SelectGuard selected(dc, list_font);
        if (HasGlyph(dc, mark))
            return {MarkSource::ListFont, {}};
    }
    for (const wchar_t* face : fallbacks) {
        const OwnedFont font = FallbackFont(dc, list_font, face);
        if (!font)
            continue;
        const SelectGuard selected(dc, font.Get());
        if (HasGlyph(dc, mark))
            return {MarkSource::FallbackFont, face};
    }
    return {MarkSource::Shape, {}};
}

void DrawStepListText(HDC dc, HFONT font, const std::wstring& text, const RECT& area, int dpi,
                      std::span<const wchar_t* const> fallbacks) {
    const SelectGuard selected(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);

    // Where each line begins, as DrawText wraps it, and which marks the font cannot draw.
    std::vector<MarkLine> lines;
    int top = area.top;
    // The <= gives an empty text, or one ending in a line break, its last empty line. The loop
    // ends because the last line sets start to text.size() + 2.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos)
            end = text.size();
        if (end > start && IsMark(text[start]))
            lines.push_back({text[start], top});
        RECT measure{area.left, 0, area.right, 0};
        if (end > start)
            DrawTextW(dc, text.c_str() + start, static_cast<int>(end - start), &measure,
                      kTextFlags | DT_CALCRECT);
        // A wrapped line moves top down by all its rows, so the next mark stands beside its own
        // line; an empty line still takes one row.
        top += end > start ? measure.bottom - measure.top : metrics.tmHeight;
        start = end + 2;
    }

    struct Drawn {
        wchar_t mark;
        MarkChoice choice;
    };
    std::vector<Drawn> choices;
    choices.reserve(5);  // one a kind of mark: the references handed out stay valid
    // Remembers the answer for each mark, since finding it can mean creating several fonts. The
    // five reserved places match the characters IsMark accepts.
    const auto choice_for = [&](wchar_t mark) -> const MarkChoice& {
        for (const Drawn& drawn : choices)
            if (drawn.mark == mark)
                return drawn.choice;
        choices.push_back({mark, ChooseMarkSource(dc, font, mark, fallbacks)});
        return choices.back().choice;
    };
    // Marks the list font can draw come out with the text below, so their lines need neither a gap
    // nor a second drawing.
    std::erase_if(lines,
                  [&](const MarkLine& line) { return choice_for(line.mark).source == MarkSource::ListFont; });

    // The text as the static drew it, but not the empty boxes of the marks drawn below.
    const int saved = SaveDC(dc);
    for (const MarkLine& line : lines) {
        // Measured in the list font, since the box to leave out is the one that font would draw
        // for the missing glyph.
        SIZE box{};
        GetTextExtentPoint32W(dc, &line.mark, 1, &box);
        ExcludeClipRect(dc, area.left, line.top, area.left + box.cx, line.top + metrics.tmHeight);
    }
    RECT all = area;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &all, kTextFlags);
    // Has to come before the marks are drawn, because they go exactly where the clip region has
    // its gaps.
    RestoreDC(dc, saved);

    // Ascent less internal leading is roughly the height of a capital: 15 - 3 gives a square of
    // 12. The minimum of 4 keeps the shape visible in tiny fonts.
    const int size = std::max<int>(metrics.tmAscent - metrics.tmInternalLeading, 4);
    for (const MarkLine& line : lines) {
        const MarkChoice& choice = choice_for(line.mark);
        const int baseline = line.top + metrics.tmAscent;
        if (choice.source == MarkSource::FallbackFont) {
            const OwnedFont other = FallbackFont(dc, font, choice.face.c_str());
            const SelectGuard with_other(dc, other.Get());
            // Aligning on the baseline keeps the mark level with the text although the other font
            // may have a different ascent; the old alignment is put back afterwards.
            const UINT align = SetTextAlign(dc, TA_BASELINE | TA_LEFT);
            ExtTextOutW(dc, area.left, baseline, 0, nullptr, &line.mark, 1, nullptr);
            SetTextAlign(dc, align);
        } else {
            DrawMarkShape(dc, line.mark, area.left, baseline, size, dpi);
        }
    }
}
