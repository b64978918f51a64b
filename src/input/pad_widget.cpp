/*
 * Runs the child window that shows the gamepad. Each window owns one heap-allocated PadState,
 * reached through its user data; the outside calls look it up there and do nothing, or return a
 * neutral value, when there is none. Look and bindings are asked of the host whenever they are
 * needed, so no copy here can go stale. A timer tick leads to the host's own work or to PollPad,
 * Light builds a new mask of held positions, and only a changed mask invalidates the picture,
 * which WM_PAINT then redraws through an off-screen bitmap.
 */
#include "input/pad_widget.h"

#include <memory>

#include "base/gdi_win.h"
#include "input/pad_draw.h"
#include "input/pad_layout.h"
#include "input/xinput_win.h"

namespace {

constexpr wchar_t kClassName[] = L"CorvanePad";

// A widget's own state, in its window data from WM_NCCREATE to WM_NCDESTROY.
struct PadState {
    HWND widget = nullptr;
    PadHost host;
    int highlight = -1;
    // Bit i stands for pad index i, as PadActive reads it.
    std::uint32_t pressed = 0;
    std::function<bool(unsigned vk)> key_reader;  // null: GetAsyncKeyState
};

// Null for a null handle, before WM_NCCREATE has stored the state and after WM_NCDESTROY has
// cleared it, so callers test the result.
PadState* StateOf(HWND widget) {
    return widget ? reinterpret_cast<PadState*>(GetWindowLongPtrW(widget, GWLP_USERDATA)) : nullptr;
}

bool KeyDown(const PadState& pad, unsigned vk) {
    if (pad.key_reader)
        return pad.key_reader(vk);
    // The top bit of the returned SHORT means down and makes it negative; the low bit, a press
    // since an earlier call, is ignored.
    return GetAsyncKeyState(static_cast<int>(vk)) < 0;  // down now
}

PadLook CurrentLook(const PadState& pad) {
    // Without a callback the defaults apply, whose 96 DPI keeps the scaling below a plain one to
    // one.
    return pad.host.look ? pad.host.look() : PadLook{};
}

std::vector<PadBinding> CurrentBindings(const PadState& pad) {
    return pad.host.bindings ? pad.host.bindings() : std::vector<PadBinding>{};
}

// The result is borrowed, from the host or from the system, so callers must not delete it.
HBRUSH WindowBrush(const PadLook& look) {
    return look.window_brush ? look.window_brush : GetSysColorBrush(COLOR_WINDOW);
}

// The widget's width in 96-DPI units.
int WidthUnits(HWND widget, int dpi) {
    RECT client{};
    GetClientRect(widget, &client);
    // A client rectangle starts at 0, so right is the width: 600 pixels at 144 DPI are 400 units.
    return MulDiv(client.right, 96, dpi);
}

RECT PictureRect(HWND widget, int dpi) {
    const PadRect r = ScaleRect(PadPictureRect(WidthUnits(widget, dpi)), dpi);
    return RECT{r.left, r.top, r.right, r.bottom};
}

void InvalidatePicture(const PadState& pad) {
    const RECT picture = PictureRect(pad.widget, CurrentLook(pad).dpi);
    // No erase is requested, since Paint composes the background itself.
    InvalidateRect(pad.widget, &picture, FALSE);
}

LRESULT OnSize(const PadState& pad, HWND widget) {
    const PadLook look = CurrentLook(pad);
    RECT client{};
    GetClientRect(widget, &client);
    for (const PadBinding& b : CurrentBindings(pad)) {
        if (b.pad_index < 0 || !b.box)
            continue;
        // The same function the header offers to whoever creates the boxes, so both agree on the
        // place to the pixel.
        const RECT r = PadBindingBoxRect(b.pad_index, client.right, look.dpi);
        MoveWindow(b.box, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    }
    InvalidateRect(widget, nullptr, TRUE);
    return 0;
}

// The part of the main window's composed background that lies under the widget.
bool CopyBackground(const PadState& pad, HDC target, HWND widget, const PadLook& look, const RECT& client) {
    if (!look.background_bitmap || !pad.host.main_window)
        return false;
    MemoryDC source(target);
    if (!source)
        return false;
    SelectGuard select(source.Get(), look.background_bitmap);
    POINT origin{0, 0};
    // Turns the widget's top left corner into main window coordinates: a widget at (20, 80) copies
    // from (20, 80) of the bitmap.
    MapWindowPoints(widget, pad.host.main_window, &origin, 1);
    BitBlt(target, 0, 0, client.right, client.bottom, source.Get(), origin.x, origin.y, SRCCOPY);
    return true;
}

// Composes everything in memory and copies it over in one step, so no half-drawn state shows. If
// the memory DC or bitmap cannot be made, nothing is drawn.
void Paint(const PadState& pad, HWND widget, HDC dc) {
    RECT client{};
    GetClientRect(widget, &client);
    MemoryDC memory(dc);
    OwnedBitmap bitmap(CreateCompatibleBitmap(dc, client.right, client.bottom));
    if (!memory || !bitmap)
        return;
    // Declared after the DC and the bitmap, so it is destroyed before either of them.
    SelectGuard select(memory.Get(), bitmap.Get());
    const PadLook look = CurrentLook(pad);
    // One of the two must cover the whole client area, because WM_ERASEBKGND paints nothing.
    if (!CopyBackground(pad, memory.Get(), widget, look, client))
        FillRect(memory.Get(), &client, WindowBrush(look));

    PadScene scene;
    scene.width = MulDiv(client.right, 96, look.dpi);
    scene.dpi = look.dpi;
    scene.font = look.font;
    scene.background = look.background_bitmap != nullptr;
    scene.velmark = pad.host.scheme == KeyScheme::velmark;
    scene.highlight = pad.highlight;
    scene.pressed = pad.pressed;
    for (const PadBinding& b : CurrentBindings(pad)) {
        // The same test as in OnSize: a caption appears only for a binding whose box is placed.
        if (b.pad_index >= 0 && b.box)
            scene.captions.push_back(PadCaption{b.pad_index, b.label});
    }
    PaintPadScene(memory.Get(), scene);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory.Get(), 0, 0, SRCCOPY);
}

LRESULT OnPaint(const PadState& pad, HWND widget) {
    PaintDC paint(widget);
    if (paint.Get())
        Paint(pad, widget, paint.Get());
    return 0;
}

LRESULT OnBoxColour(const PadState& pad, HDC dc, HWND box) {
    const PadLook look = CurrentLook(pad);
    if (!look.background_brush)
        return reinterpret_cast<LRESULT>(WindowBrush(look));
    // The brush is the main window's background: line its pattern up with the main window.
    POINT origin{0, 0};
    MapWindowPoints(box, pad.host.main_window, &origin, 1);
    // The origin is negated to shift the pattern back: for a box at (120, 200) in the main window,
    // pattern pixel (120, 200) lands on the box's corner.
    SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
    return reinterpret_cast<LRESULT>(look.background_brush);
}

LRESULT CALLBACK PadWindowProc(HWND widget, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        // CreatePadWidget hands the state over; the window owns it from here on.
        auto* state = static_cast<PadState*>(reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
        state->widget = widget;
        SetWindowLongPtrW(widget, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
        return DefWindowProcW(widget, message, wparam, lparam);
    }
    PadState* state = StateOf(widget);
    // Some messages arrive before WM_NCCREATE, when there is no state yet.
    if (!state)
        return DefWindowProcW(widget, message, wparam, lparam);
    PadState& pad = *state;
    switch (message) {
        case WM_SIZE:
            return OnSize(pad, widget);
        case WM_PAINT:
            return OnPaint(pad, widget);
        case WM_ERASEBKGND:
            return 1;  // painting covers everything
        case WM_COMMAND:
        case WM_CONTEXTMENU:
            // The boxes notify their parent, which is this widget. The parameters go on unchanged
            // and the main window's answer is returned.
            return SendMessageW(pad.host.main_window, message, wparam, lparam);
        case WM_TIMER:
            if (wparam == kPadTimerId) {
                if (pad.host.tick)
                    pad.host.tick();  // may end the widget: nothing of it is used after
                else
                    PollPad(widget);
                return 0;
            }
            break;
        case WM_CTLCOLORBTN:
            return OnBoxColour(pad, reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
        case WM_NCDESTROY:
            // Cleared before the delete, so StateOf cannot return a freed state. After this case
            // only the handle and the message parameters are used.
            SetWindowLongPtrW(widget, GWLP_USERDATA, 0);
            delete state;
            break;
        default:
            break;
    }
    return DefWindowProcW(widget, message, wparam, lparam);
}

}  // namespace

RECT PadBindingBoxRect(int pad_index, int widget_width, int dpi) {
    // Top, caption and box heights are scaled separately and then added, so both heights are the
    // same in every cell. Scaling the sum can differ by a pixel: a top of 55 at 144 DPI gives 83 +
    // 26 = 109, while 72 scaled at once gives 108.
    const PadRect r = PadCellRect(pad_index, MulDiv(widget_width, 96, dpi));
    const auto s = [dpi](int units) { return ScaleForDpi(units, dpi); };
    return RECT{s(r.left), s(r.top) + s(kPadCaptionHeight), s(r.right),
                s(r.top) + s(kPadCaptionHeight) + s(kPadBoxHeight)};
}

HWND CreatePadWidget(HWND parent, HINSTANCE instance, PadHost host) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof(window_class);
        window_class.lpfnWndProc = PadWindowProc;
        window_class.hInstance = instance;
        window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        window_class.lpszClassName = kClassName;
        // Stays false when registration fails, so the next call tries again.
        registered = RegisterClassExW(&window_class) != 0;
    }
    auto state = std::make_unique<PadState>();
    state->host = std::move(host);
    // WS_EX_CONTROLPARENT lets Tab navigation reach the boxes inside. The 10 by 10 size is only a
    // start, as OnSize places the boxes on each later sizing. The window procedure runs during
    // this call, so the host's callbacks must already be usable.
    HWND widget = CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 10,
                                  10, parent, nullptr, instance, state.get());
    if (widget && StateOf(widget) == state.get())
        state.release();  // the window's now: freed at WM_NCDESTROY
    return widget;
}

void SetPadHighlight(HWND widget, int pad_index) {
    PadState* pad = StateOf(widget);
    if (!pad || pad_index == pad->highlight)
        return;
    pad->highlight = pad_index;
    InvalidatePicture(*pad);
}

namespace {

bool Listening(const PadState& pad) {
    HWND main = pad.host.main_window;
    const HWND front = pad.host.foreground ? pad.host.foreground() : GetForegroundWindow();
    // A modal dialog normally disables its owner, so lights also go out while the main window has
    // one open.
    return IsWindowVisible(pad.widget) && IsWindowEnabled(main) && front == main;
}

// Lights what is held now: the bound keyboard keys, and the gamepad positions `read_gamepad`
// returns (read only while listening).
template <typename ReadGamepad>
void Light(PadState& pad, ReadGamepad read_gamepad) {
    // Stays 0 when not listening, so the first tick after the main window loses the front clears
    // the lights.
    std::uint32_t mask = 0;
    if (Listening(pad)) {
        for (const PadBinding& b : CurrentBindings(pad)) {
            if (b.pad_index < 0)
                continue;
            for (const KeyInfo* key : ParseKeys(b.value)) {
                // Any one of a binding's keys is enough. Index 3 sets 0x8; negative indexes were
                // skipped above because they cannot be shifted by.
                if (KeyDown(pad, key->vk))
                    mask |= 1u << b.pad_index;
            }
        }
        mask |= read_gamepad();
    }
    // Ticks come about 30 times a second, so an unchanged mask must not cause a repaint.
    if (mask == pad.pressed)
        return;
    pad.pressed = mask;
    InvalidatePicture(pad);
}

}  // namespace

void PollPad(HWND widget) {
    // The read is passed as a callable so that controllers are not polled while the widget is not
    // listening; the poller's probe count stands still meanwhile.
    if (PadState* pad = StateOf(widget))
        Light(*pad, [pad] { return PollXInput(pad->host.scheme); });
}

void LightPad(HWND widget, std::uint32_t gamepad_mask) {
    if (PadState* pad = StateOf(widget))
        Light(*pad, [gamepad_mask] { return gamepad_mask; });
}

bool PadLightsListening(HWND widget) {
    const PadState* pad = StateOf(widget);
    return pad && Listening(*pad);
}

int PadHighlight(HWND widget) {
    const PadState* pad = StateOf(widget);
    return pad ? pad->highlight : -1;
}

std::uint32_t PadPressedMask(HWND widget) {
    const PadState* pad = StateOf(widget);
    return pad ? pad->pressed : 0;
}

void SetPadKeyReader(HWND widget, std::function<bool(unsigned vk)> key_down) {
    if (PadState* pad = StateOf(widget))
        pad->key_reader = std::move(key_down);
}
