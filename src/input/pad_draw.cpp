/*
 * Paints the gamepad widget into a device context: panels, their titles, the captions, and a
 * controller whose parts light up. PaintPadScene scales the shared layout rectangles to the
 * scene's DPI, draws the panels with GDI+ and the text with GDI, and hands the picture area to
 * DrawController. That function sets up a 100 by 64 unit coordinate system in which the smaller
 * drawing helpers place their shapes. Shapes are painted back to front, so the order of the calls
 * decides what covers what. GDI+ objects live in owners that delete them at the end of their
 * scope.
 */
#include "input/pad_draw.h"

#include <gdiplus.h>

#include <memory>

#include "base/gdi_win.h"
#include "input/pad_layout.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// Owners for GDI+ objects: each is deleted in one place. A failed creation leaves a null
// owner, and the shapes that needed it are left out.
template <typename T, GpStatus(WINGDIPAPI* Delete)(T*)>
struct GpDelete {
    void operator()(T* object) const { Delete(object); }
};
// The deleter template needs a function taking exactly GpSolidFill*, while GdipDeleteBrush takes
// the base type GpBrush*, so this wrapper adapts it.
GpStatus WINGDIPAPI DeleteSolidFill(GpSolidFill* brush) {
    return GdipDeleteBrush(brush);
}
using GraphicsOwner = std::unique_ptr<GpGraphics, GpDelete<GpGraphics, GdipDeleteGraphics>>;
using PathOwner = std::unique_ptr<GpPath, GpDelete<GpPath, GdipDeletePath>>;
using BrushOwner = std::unique_ptr<GpSolidFill, GpDelete<GpSolidFill, DeleteSolidFill>>;
using PenOwner = std::unique_ptr<GpPen, GpDelete<GpPen, GdipDeletePen>>;
using FamilyOwner = std::unique_ptr<GpFontFamily, GpDelete<GpFontFamily, GdipDeleteFontFamily>>;
using FontOwner = std::unique_ptr<GpFont, GpDelete<GpFont, GdipDeleteFont>>;
using FormatOwner = std::unique_ptr<GpStringFormat, GpDelete<GpStringFormat, GdipDeleteStringFormat>>;

// Returns a null owner on failure; the raw pointer starts as null so that the owner never holds an
// unset value. The DC must outlive the result.
GraphicsOwner GraphicsFor(HDC dc) {
    GpGraphics* graphics = nullptr;
    GdipCreateFromHDC(dc, &graphics);
    GraphicsOwner owner(graphics);
    if (owner)
        GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
    return owner;
}

BrushOwner MakeBrush(ARGB color) {
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(color, &brush);
    return BrushOwner(brush);
}

// UnitWorld makes the width follow the world transform, so pens used inside DrawController are
// measured in controller units.
PenOwner MakePen(ARGB color, REAL width) {
    GpPen* pen = nullptr;
    GdipCreatePen1(color, width, UnitWorld, &pen);
    return PenOwner(pen);
}

// A box with rounded corners: four quarter arcs of diameter 2r, clockwise from top-left.
void AddArcBox(GpPath* path, REAL x, REAL y, REAL w, REAL h, REAL r) {
    // Angles run clockwise from the positive x axis, so 180 to 270 degrees is the top-left corner.
    // GDI+ joins successive arcs with straight lines, which form three of the edges, and closing
    // the figure adds the left one. Keep 2r within both w and h; at 2r equal to h, as for the back
    // button (r 1.6, h 3.2), the ends become half circles.
    const REAL d = 2 * r;
    GdipAddPathArc(path, x, y, d, d, 180, 90);
    GdipAddPathArc(path, x + w - d, y, d, d, 270, 90);
    GdipAddPathArc(path, x + w - d, y + h - d, d, d, 0, 90);
    GdipAddPathArc(path, x, y + h - d, d, d, 90, 90);
    GdipClosePathFigure(path);
}

PathOwner ArcBoxPath(REAL x, REAL y, REAL w, REAL h, REAL r) {
    GpPath* path = nullptr;
    GdipCreatePath(FillModeAlternate, &path);
    PathOwner owner(path);
    if (owner)
        AddArcBox(path, x, y, w, h, r);
    return owner;
}

void FillArcBox(GpGraphics* g, ARGB color, REAL x, REAL y, REAL w, REAL h, REAL r) {
    PathOwner path = ArcBoxPath(x, y, w, h, r);
    BrushOwner brush = MakeBrush(color);
    if (path && brush)
        GdipFillPath(g, brush.get(), path.get());
}

void FillCircle(GpGraphics* g, ARGB color, REAL cx, REAL cy, REAL r) {
    if (BrushOwner brush = MakeBrush(color))
        GdipFillEllipse(g, brush.get(), cx - r, cy - r, 2 * r, 2 * r);
}

// The line is centred on radius r, so half its width falls outside the circle.
void DrawCircle(GpGraphics* g, ARGB color, REAL width, REAL cx, REAL cy, REAL r) {
    if (PenOwner pen = MakePen(color, width))
        GdipDrawEllipse(g, pen.get(), cx - r, cy - r, 2 * r, 2 * r);
}

constexpr ARGB kDark = 0xFF232529;
constexpr ARGB kGrey = 0xFF52565D;
constexpr ARGB kHighlight = 0xFF4CA6FF;

// Carries the highlighted position and the pressed mask together, so that shapes can ask by name
// whether they are lit. Names must be spelled exactly as in the pad table, because FindPadElement
// gives -1 for others.
struct Lit {
    int highlight;
    std::uint32_t pressed;
    bool operator()(std::wstring_view name) const {
        return PadActive(FindPadElement(name), highlight, pressed);
    }
};

ARGB LitOrDark(bool active) {
    return active ? kHighlight : kDark;
}

void DrawBody(GpGraphics* g, bool background) {
    GpPath* raw = nullptr;
    // Winding fill keeps the overlaps of the box and the two grips solid; alternate fill would
    // leave holes there. The outline also runs through those overlaps, and the later fill covers
    // it.
    GdipCreatePath(FillModeWinding, &raw);
    PathOwner path(raw);
    if (!path)
        return;
    AddArcBox(raw, 8, 12, 84, 29, 12);
    GdipAddPathEllipse(raw, 3, 21, 33, 41);
    GdipAddPathEllipse(raw, 64, 21, 33, 41);
    // The outline first: the fill then covers its inner half.
    if (PenOwner pen = MakePen(background ? 0xFF9A9FA6 : 0xFF222428, 2.4f)) {
        GdipSetPenLineJoin(pen.get(), LineJoinRound);
        GdipDrawPath(g, pen.get(), raw);
    }
    if (BrushOwner brush = MakeBrush(0xFF3A3D42))
        GdipFillPath(g, brush.get(), raw);
}

void DrawStick(GpGraphics* g, const Lit& lit, REAL cx, REAL cy, std::wstring_view prefix) {
    // The prefix also matches the stick's click position, so a click lights the cap without
    // drawing a triangle.
    const bool active = PadAnyActive(prefix, lit.highlight, lit.pressed);
    FillCircle(g, 0xFF1A1B1E, cx, cy, 8);
    FillCircle(g, active ? kHighlight : kGrey, cx, cy, 6);
    FillCircle(g, active ? 0xFF7DC0FF : kDark, cx, cy, 4.6f);
    struct Direction {
        const wchar_t* name;
        REAL dx, dy;
    };
    static constexpr Direction directions[] = {
        {L"up", 0, -1}, {L"left", -1, 0}, {L"right", 1, 0}, {L"down", 0, 1}};
    BrushOwner brush = MakeBrush(kHighlight);
    if (!brush)
        return;
    for (const Direction& d : directions) {
        if (!lit(std::wstring(prefix) + d.name))
            continue;
        // The tip lies 11.5 units from the centre and the base at 9, with 2.4 to either side along
        // the perpendicular (-dy, dx). For "up" on the stick at (23, 26) the points are (23,
        // 14.5), (25.4, 17) and (20.6, 17), outside the well of radius 8.
        const GpPointF triangle[] = {
            {cx + 11.5f * d.dx, cy + 11.5f * d.dy},
            {cx + 9 * d.dx - 2.4f * d.dy, cy + 9 * d.dy + 2.4f * d.dx},
            {cx + 9 * d.dx + 2.4f * d.dy, cy + 9 * d.dy - 2.4f * d.dx},
        };
        GdipFillPolygon(g, brush.get(), triangle, 3, FillModeAlternate);
    }
}

void DrawDpad(GpGraphics* g, const Lit& lit) {
    FillArcBox(g, kDark, 35.4f, 34.5f, 5.2f, 15, 1.2f);
    FillArcBox(g, kDark, 30.5f, 39.4f, 15, 5.2f, 1.2f);
    struct Arm {
        const wchar_t* name;
        REAL x, y, w, h;
    };
    static constexpr Arm arms[] = {
        {L"dpad_up", 35.4f, 34.5f, 5.2f, 6.9f},
        {L"dpad_left", 30.5f, 39.4f, 6.9f, 5.2f},
        {L"dpad_right", 38.6f, 39.4f, 6.9f, 5.2f},
        {L"dpad_down", 35.4f, 42.6f, 5.2f, 6.9f},
    };
    // Lit arms are painted over the dark cross, whose centre is (38, 42). Each stops 0.6 short of
    // the centre line, so two opposite lit arms stay visibly apart.
    for (const Arm& arm : arms) {
        if (lit(arm.name))
            FillArcBox(g, kHighlight, arm.x, arm.y, arm.w, arm.h, 1.2f);
    }
}

void DrawFaceButtons(GpGraphics* g, const Lit& lit) {
    struct Face {
        const wchar_t* name;
        const wchar_t* letter;
        REAL cx, cy;
        ARGB color;
    };
    static constexpr Face faces[] = {
        {L"y", L"Y", 76, 19.5f, 0xFFE8B42A},
        {L"x", L"X", 70.5f, 25, 0xFF2E7BD8},
        {L"b", L"B", 81.5f, 25, 0xFFD83A34},
        {L"a", L"A", 76, 30.5f, 0xFF3CAE4A},
    };
    GpFontFamily* raw_family = nullptr;
    GdipCreateFontFamilyFromName(L"Segoe UI", nullptr, &raw_family);
    FamilyOwner family(raw_family);
    GpFont* raw_font = nullptr;
    // The font needs the family, so a missing family leaves both null. The buttons are then still
    // drawn, just without letters.
    if (family)
        GdipCreateFont(raw_family, 3.6f, FontStyleBold, UnitPixel, &raw_font);
    FontOwner font(raw_font);
    GpStringFormat* raw_format = nullptr;
    GdipCreateStringFormat(0, LANG_NEUTRAL, &raw_format);
    FormatOwner format(raw_format);
    if (format) {
        GdipSetStringFormatAlign(raw_format, StringAlignmentCenter);
        GdipSetStringFormatLineAlign(raw_format, StringAlignmentCenter);
    }
    BrushOwner letter_brush = MakeBrush(0xEBFFFFFF);
    for (const Face& f : faces) {
        FillCircle(g, f.color, f.cx, f.cy, 3.3f);
        if (font && format && letter_brush) {
            // The box is wider than the button's disc to give the centred letter room, and sits
            // 0.1 units low.
            const RectF box{f.cx - 5, f.cy + 0.1f - 5, 10, 10};
            GdipDrawString(g, f.letter, 1, font.get(), &box, format.get(), letter_brush.get());
        }
        // The ring covers radii 3.95 to 4.85, clear of the 3.3 disc, so a lit button keeps its own
        // colour.
        if (lit(f.name))
            DrawCircle(g, kHighlight, 0.9f, f.cx, f.cy, 4.4f);
    }
}

void DrawWhiteAndBlack(GpGraphics* g, const Lit& lit) {
    FillCircle(g, 0xFFEEEEEE, 68.5f, 33, 2.1f);
    if (lit(L"white"))
        DrawCircle(g, kHighlight, 0.9f, 68.5f, 33, 3.1f);
    FillCircle(g, 0xFF101010, 83.5f, 33, 2.1f);
    // The thin grey edge sets the near-black button off from the dark body.
    DrawCircle(g, kGrey, 0.4f, 83.5f, 33, 2.1f);
    if (lit(L"black"))
        DrawCircle(g, kHighlight, 0.9f, 83.5f, 33, 3.1f);
}

// Over a picture the panel is white with alpha 0x22, about 13 percent, so the picture shows
// through; otherwise it is opaque.
ARGB PanelFill(bool background) {
    return background ? 0x22FFFFFF : 0xFFF6F6F6;
}
ARGB PanelOutline(bool background) {
    return background ? 0x50FFFFFF : 0xFFD6D6D6;
}

}  // namespace

void DrawController(HDC dc, const RECT& picture, int highlight, std::uint32_t pressed, bool velmark,
                    bool background) {
    GraphicsOwner graphics = GraphicsFor(dc);
    if (!graphics)
        return;
    GpGraphics* g = graphics.get();
    GdipSetTextRenderingHint(g, TextRenderingHintAntiAliasGridFit);
    const REAL wp = static_cast<REAL>(picture.right - picture.left);
    const REAL hp = static_cast<REAL>(picture.bottom - picture.top);
    // The smaller ratio makes the whole controller fit without distortion. A 400 by 277 picture
    // gives min(4.33, 4) = 4, and the 256 pixels of height are centred with 10.5 above and below.
    // An empty or inverted rectangle gives zero or less and draws nothing.
    const REAL u = std::min(hp / 64, wp / 100);
    if (u <= 0)
        return;
    // Everything below is in the controller's 100 by 64 units, pen widths too.
    GdipTranslateWorldTransform(g, picture.left + (wp - 100 * u) / 2, picture.top + (hp - 64 * u) / 2,
                                MatrixOrderPrepend);
    // Prepending makes the scale apply to points before the translation. Appended, it would
    // multiply the pixel offset as well.
    GdipScaleWorldTransform(g, u, u, MatrixOrderPrepend);
    const Lit lit{highlight, pressed};

    // Triggers and bumpers come before the body, so that a bumper overlaps its trigger (y 6 to 9)
    // and the body hides the bumper's lower edge.
    FillArcBox(g, LitOrDark(lit(L"left_trigger")), 18, 0, 18, 9, 3);
    FillArcBox(g, LitOrDark(lit(L"right_trigger")), 64, 0, 18, 9, 3);
    if (velmark) {
        FillArcBox(g, LitOrDark(lit(L"left_bumper")), 11, 6, 29, 7.5f, 3.5f);
        FillArcBox(g, LitOrDark(lit(L"right_bumper")), 60, 6, 29, 7.5f, 3.5f);
    }
    DrawBody(g, background);
    FillCircle(g, kDark, 50, 17, 4);
    DrawCircle(g, kGrey, 0.6f, 50, 17, 4);
    FillArcBox(g, LitOrDark(lit(L"back")), 41.5f, 24, 5.5f, 3.2f, 1.6f);
    FillArcBox(g, LitOrDark(lit(L"start")), 53, 24, 5.5f, 3.2f, 1.6f);
    DrawStick(g, lit, 23, 26, L"left_stick_");
    DrawStick(g, lit, 62, 42, L"right_stick_");
    DrawDpad(g, lit);
    DrawFaceButtons(g, lit);
    if (!velmark)
        DrawWhiteAndBlack(g, lit);
}

void PaintPadScene(HDC dc, const PadScene& scene) {
    const auto s = [&scene](int units) { return ScaleForDpi(units, scene.dpi); };
    SelectGuard select_font(dc, scene.font);
    SetBkMode(dc, TRANSPARENT);
    const COLORREF title_color = scene.background ? RGB(240, 240, 240) : GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF caption_color = scene.background ? RGB(200, 200, 200) : GetSysColor(COLOR_GRAYTEXT);

    // The graphics object is released at the end of this block, before GDI draws text into the
    // same DC. If it cannot be created, the text is still drawn.
    if (GraphicsOwner graphics = GraphicsFor(dc)) {
        BrushOwner fill = MakeBrush(PanelFill(scene.background));
        PenOwner outline = MakePen(PanelOutline(scene.background), 1);
        for (const PadGroup& group : kPadGroups) {
            const PadRect panel = ScaleRect(PadPanelRect(group, scene.width), scene.dpi);
            // Half a pixel of inset on each side keeps the one-pixel outline, centred on its path,
            // within the panel: edges 0 and 200 become 0.5 and 199.5.
            PathOwner path = ArcBoxPath(panel.left + 0.5f, panel.top + 0.5f, panel.right - panel.left - 1.0f,
                                        panel.bottom - panel.top - 1.0f, static_cast<REAL>(s(6)));
            if (!path)
                continue;
            if (fill)
                GdipFillPath(graphics.get(), fill.get(), path.get());
            if (outline)
                GdipDrawPath(graphics.get(), outline.get(), path.get());
        }
    }

    SetTextColor(dc, title_color);
    for (const PadGroup& group : kPadGroups) {
        const PadRect panel = ScaleRect(PadPanelRect(group, scene.width), scene.dpi);
        RECT title{panel.left + s(2), panel.top - s(18), panel.right, panel.top - s(2)};
        // The length is passed explicitly, so the title needs no terminating null.
        DrawTextW(dc, group.title.data(), static_cast<int>(group.title.size()), &title,
                  DT_NOPREFIX | DT_SINGLELINE | DT_BOTTOM | DT_NOCLIP);
    }

    SetTextColor(dc, caption_color);
    const auto pads = PadTable();
    for (const PadCaption& caption : scene.captions) {
        // Skips a caption left at its default index of -1, and keeps the table access below in
        // range.
        if (caption.pad_index < 0 || caption.pad_index >= static_cast<int>(pads.size()))
            continue;
        const PadRect cell = PadCellRect(caption.pad_index, scene.width);
        // The caption takes the top strip of the cell; PadBoxRect places the binding box right
        // below it.
        RECT line{s(cell.left), s(cell.top), s(cell.right), s(cell.top) + s(kPadCaptionHeight)};
        const auto& direction = pads[static_cast<std::size_t>(caption.pad_index)].caption;
        const std::wstring text = direction ? std::wstring(*direction) : caption.label;
        // Not clipped to the cell: a caption as wide as its cell keeps its letters' overhangs
        // (the ellipsis still keeps it to the cell's width).
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &line,
                  DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_CENTER | DT_NOCLIP);
    }

    const PadRect picture = ScaleRect(PadPictureRect(scene.width), scene.dpi);
    DrawController(dc, RECT{picture.left, picture.top, picture.right, picture.bottom}, scene.highlight,
                   scene.pressed, scene.velmark, scene.background);
}
