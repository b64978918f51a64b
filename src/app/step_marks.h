#pragma once
// The step list's text drawn so that its marks (white circle, triangle, check, cross, dash) show
// whatever fonts are installed: each mark comes from the list's own font when that font has the
// glyph, else from the first fallback font that has it, else it is drawn as a shape. Wine's
// stand-ins for the message font have none of them but the dash, and a missing glyph is an
// empty box, the same for every mark.

#include <windows.h>

#include <span>
#include <string>

// Tried, in order, for a mark the list's font lacks.
inline constexpr const wchar_t* kMarkFallbackFaces[] = {L"Segoe UI Symbol"};

enum class MarkSource { ListFont, FallbackFont, Shape };

struct MarkChoice {
    MarkSource source = MarkSource::Shape;
    std::wstring face;  // the fallback font's face, for FallbackFont
};

// Asks the fonts themselves for the mark's glyph (GetGlyphIndicesW). A fallback face only counts
// when the system has that very face, not one it would put in its place.
MarkChoice ChooseMarkSource(HDC dc, HFONT list_font, wchar_t mark, std::span<const wchar_t* const> fallbacks);

// Draws `text` as a static draws it (wrapped into `area`), each line starting with its mark,
// in the DC's text colour and background mode; `dpi` scales the shapes' strokes.
void DrawStepListText(HDC dc, HFONT font, const std::wstring& text, const RECT& area, int dpi,
                      std::span<const wchar_t* const> fallbacks = kMarkFallbackFaces);
