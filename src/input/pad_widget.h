#pragma once

// The gamepad widget ("CorvanePad"): a child window that draws the controller between four
// panels, places the binding boxes of pad positions beside what they drive, and lights the
// positions being edited or pressed.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "input/keys.h"

// One key setting on the pad.
struct PadBinding {
    int pad_index = -1;
    HWND box = nullptr;  // its binding box, a child of the widget
    std::wstring label;
    std::wstring value;  // the binding value, stored form
};

// How the widget looks right now. The background bitmap is the main window's composed
// background (client coordinates of the main window); the widget copies the part under
// itself. Both background handles are null while no background picture is in use.
struct PadLook {
    int dpi = 96;
    HFONT font = nullptr;
    HBRUSH window_brush = nullptr;  // null: the system window brush
    HBRUSH background_brush = nullptr;
    HBITMAP background_bitmap = nullptr;
};

// What the widget asks of the window it sits in.
struct PadHost {
    HWND main_window = nullptr;  // gets the boxes' WM_COMMAND and WM_CONTEXTMENU
    KeyScheme scheme = KeyScheme::xbox;
    std::function<PadLook()> look;
    std::function<std::vector<PadBinding>()> bindings;
    // The window in front; GetForegroundWindow unless replaced (tests run beside other
    // programs that may take the front at any time).
    std::function<HWND()> foreground;
    // The timer's work when set (the window reads the controllers once a tick for its own use
    // too, and lights the widget with LightPad); PollPad when empty.
    std::function<void()> tick;
};

// Registers "CorvanePad" (once) and creates the widget as a hidden child of `parent`. The
// caller starts its timer: SetTimer(widget, kPadTimerId, kPadTimerPeriod).
HWND CreatePadWidget(HWND parent, HINSTANCE instance, PadHost host);
inline constexpr UINT_PTR kPadTimerId = 1;
// Where the binding box of a pad position goes on a widget `widget_width` pixels wide, in the
// widget's client pixels: where the widget puts it whenever it is sized, so a box made there
// is already in its place.
RECT PadBindingBoxRect(int pad_index, int widget_width, int dpi);
inline constexpr UINT kPadTimerPeriod = 33;

// Each widget keeps its own state in its window data; the calls below take the widget.
// Marks the position whose box is being edited or has the focus (-1: none); repaints the
// picture only when the mark moves.
void SetPadHighlight(HWND widget, int pad_index);
// The timer's work: lights what is held on the keyboard or pressed on a gamepad, while the
// widget is shown and the main window is enabled and in front; clears the lights otherwise.
void PollPad(HWND widget);
// The same, with the gamepad positions already read (`gamepad_mask`, PollXInput's answer): used
// only when the widget is shown and the main window enabled and in front, like PollPad's read.
void LightPad(HWND widget, std::uint32_t gamepad_mask);
// Whether a tick would light anything now: shown, the main window enabled and in front.
bool PadLightsListening(HWND widget);

// The lit state, for the window's tests.
int PadHighlight(HWND widget);
std::uint32_t PadPressedMask(HWND widget);
// Replaces how the poll asks whether a key is down (tests hold keys through it); a null
// reader goes back to GetAsyncKeyState.
void SetPadKeyReader(HWND widget, std::function<bool(unsigned vk)> key_down);
