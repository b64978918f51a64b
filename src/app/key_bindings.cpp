/*
 * Connects one key setting to the binding editor: the target points at the value to edit, the host
 * carries what the editor reads and the callbacks through which it reaches the window. Both entry
 * points build the pair afresh for each call, then pass it to the editor's overload of the same
 * name.
 */
#include "app/key_bindings.h"

#include <vector>

#include "app/pages/settings_page.h"
#include "app/window_state.h"
#include "input/binding_menu.h"
#include "input/pad_widget.h"
#include "manifest/manifest.h"

namespace {

BindingTarget TargetFor(MainWindow& w, SettingDef& s) {
    BindingTarget target;
    target.label = s.label;
    target.default_value = s.default_value;
    // Points into the setting itself, so `s` must outlive the target.
    target.value = &s.value;
    target.box = w.RowOf(s).control;
    target.pad_index = s.pad_index;
    return target;
}

BindingHost HostFor(MainWindow& w, SettingDef& s) {
    BindingHost host;
    host.main_window = w.window;
    host.scheme = w.manifest.key_scheme;
    host.dpi = w.dpi;
    host.font = w.normal_font.Get();
    host.set_pad_highlight = [&w](int pad_index) { SetPadHighlight(w.pad, pad_index); };
    host.value_changed = [&w, &s] {
        // Cleared again before TellWindow, because RefreshLaunchPreview returns early while it is
        // set.
        w.suppress_change = true;
        ShowValue(w, s);
        w.suppress_change = false;
        TellWindow(w, PageEvent::SettingsChanged);  // the game's form of the value may have changed
    };
    host.set_status = [&w](const std::wstring& text) { w.SetStatus(text); };
    for (const SettingDef& other : w.manifest.settings) {
        // Compared by address, so another key setting with the same label is still listed.
        if (other.type == SettingType::Key && &other != &s)
            host.others.push_back(BindingView{other.label, other.value});
    }
    return host;
}

}  // namespace

void EditBinding(MainWindow& w, SettingDef& setting, bool add) {
    BindingTarget target = TargetFor(w, setting);
    EditBinding(target, HostFor(w, setting), add);
}

void ShowBindingMenu(MainWindow& w, SettingDef& setting, LPARAM position) {
    BindingTarget target = TargetFor(w, setting);
    ShowBindingMenu(target, HostFor(w, setting), position);
}
