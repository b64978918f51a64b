#pragma once

// The process's XInput gamepads, read through XInput 1.4 loaded at run time.

#include <cstdint>

#include "input/pad_layout.h"

// The positions pressed on every connected controller, combined. Slots found empty are
// probed again only on every 31st call. Nothing is reported when XInput is missing.
std::uint32_t PollXInput(KeyScheme scheme);

// One poll (the same probing rule, the same count of reads) that also hands back the first
// connected controller's state, for the window's navigation: null when none is connected.
std::uint32_t PollXInput(KeyScheme scheme, const GamepadReading*& first, unsigned& first_slot);

// Whether XInput 1.4 was found with its state reader.
bool XInputAvailable();

// Replaces how a slot is read (tests read made-up states through it) and starts the slot
// probing afresh, as on the first call. A null reader goes back to XInput.
void SetGamepadReader(GamepadPoller::Reader reader);
