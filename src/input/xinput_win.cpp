/*
 * Connects the shared GamepadPoller to XInput. The library and the poller are function-local
 * statics, created on first use; each poll goes through the poller to its reader, normally
 * ReadXInput. Both PollXInput overloads advance the same probe count.
 */
#include "input/xinput_win.h"

#include <windows.h>
#include <xinput.h>

#include <utility>

namespace {

using GetStateFunction = DWORD(WINAPI*)(DWORD slot, XINPUT_STATE* state);

// xinput1_4.dll, loaded on first use and kept for the life of the process.
class XInputLibrary {
public:
    // If the DLL or the function is not found, get_state_ stays null and Read reports every slot
    // as empty.
    XInputLibrary() {
        // From System32 only: a copy beside the game must not be loaded in its place.
        module_ = LoadLibraryExW(L"xinput1_4.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (module_) {
            // XInputGetState, taken by its ordinal (2).
            get_state_ = reinterpret_cast<GetStateFunction>(
                reinterpret_cast<void*>(GetProcAddress(module_, MAKEINTRESOURCEA(2))));
        }
    }
    ~XInputLibrary() {
        if (module_)
            FreeLibrary(module_);
    }
    // A copy would free the same module a second time.
    XInputLibrary(const XInputLibrary&) = delete;
    XInputLibrary& operator=(const XInputLibrary&) = delete;

    bool Available() const { return get_state_ != nullptr; }
    bool Read(unsigned slot, GamepadReading& reading) const {
        if (!get_state_)
            return false;
        XINPUT_STATE state{};
        // Any error counts as not connected, and `reading` is left untouched.
        if (get_state_(slot, &state) != ERROR_SUCCESS)
            return false;
        const XINPUT_GAMEPAD& pad = state.Gamepad;
        // Filled by position, so the order must match GamepadReading's fields.
        reading = GamepadReading{pad.wButtons, pad.bLeftTrigger, pad.bRightTrigger, pad.sThumbLX,
                                 pad.sThumbLY, pad.sThumbRX,     pad.sThumbRY};
        return true;
    }

private:
    HMODULE module_ = nullptr;
    GetStateFunction get_state_ = nullptr;
};

const XInputLibrary& Library() {
    static const XInputLibrary library;
    return library;
}

bool ReadXInput(unsigned slot, GamepadReading& reading) {
    return Library().Read(slot, reading);
}

GamepadPoller& Poller() {
    static GamepadPoller poller(ReadXInput);
    return poller;
}

}  // namespace

std::uint32_t PollXInput(KeyScheme scheme) {
    return Poller().Poll(scheme);
}

std::uint32_t PollXInput(KeyScheme scheme, const GamepadReading*& first, unsigned& first_slot) {
    const std::uint32_t mask = Poller().Poll(scheme);
    // Points into the poller itself: a later poll can change what it shows, so use it before then.
    first = Poller().FirstPad(first_slot);
    return mask;
}

bool XInputAvailable() {
    return Library().Available();
}

void SetGamepadReader(GamepadPoller::Reader reader) {
    // Replacing the whole poller also resets its connected slots, countdown and first controller.
    Poller() = GamepadPoller(reader ? std::move(reader) : GamepadPoller::Reader(ReadXInput));
}
