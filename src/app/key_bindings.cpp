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
    host.set_pad_highlight = SetPadHighlight;
    host.value_changed = [&w, &s] {
        w.suppress_change = true;
        ShowValue(w, s);
        w.suppress_change = false;
        TellWindow(w, PageEvent::SettingsChanged);  // the game's form of the value may have changed
    };
    host.set_status = [&w](const std::wstring& text) { w.SetStatus(text); };
    for (const SettingDef& other : w.manifest.settings) {
        if (other.type == SettingType::Key && &other != &s)
            host.others.push_back(BindingView{other.label, other.value});
    }
    return host;
}

PadLook CurrentPadLook(const MainWindow& w) {
    PadLook look;
    look.dpi = w.dpi;
    look.font = w.normal_font.Get();
    look.window_brush = w.window_brush;
    look.background_brush = w.background_brush.Get();
    look.background_bitmap = w.background_bitmap.Get();
    return look;
}

std::vector<PadBinding> CurrentPadBindings(MainWindow& w) {
    std::vector<PadBinding> bindings;
    for (const SettingDef& s : w.manifest.settings) {
        HWND box = w.RowOf(s).control;
        if (s.type == SettingType::Key && s.pad_index >= 0 && box)
            bindings.push_back(PadBinding{s.pad_index, box, s.label, s.value});
    }
    return bindings;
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

HWND CreateWindowPadWidget(MainWindow& w, HWND parent, HINSTANCE instance) {
    PadHost host;
    host.main_window = parent;
    host.scheme = w.manifest.key_scheme;
    // The widget finds the window's state through the window: none once the window has ended.
    host.look = [parent] {
        const MainWindow* w = MainWindowOf(parent);
        return w ? CurrentPadLook(*w) : PadLook{};
    };
    host.bindings = [parent] {
        MainWindow* w = MainWindowOf(parent);
        return w ? CurrentPadBindings(*w) : std::vector<PadBinding>{};
    };
    return CreatePadWidget(parent, instance, std::move(host));
}
