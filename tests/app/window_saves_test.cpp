// The saves list's label editing rules, with one item put in by hand (listing saves is not
// built yet).

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include "app/window_state.h"
#include "window_fixture.h"

namespace {

struct LimitCase {
    const char* name;
    std::string saves;  // the [saves] section's extra lines
    std::string settings;
    LRESULT limit;
};

class WindowSavesLabelEdit : public testing::TestWithParam<LimitCase> {};

TEST_P(WindowSavesLabelEdit, LimitsTheNameAndRefusesWhileTheGameRuns) {
    IniTempFolder folder;
    TestWindow window;
    ASSERT_TRUE(window.Open(folder.Write(L"launcher.ini", "[game]\nexe=game.exe\n[saves]\ndir=saves\n" +
                                                              GetParam().saves + GetParam().settings)))
        << window.error();
    HWND list = window.Child(117);
    ASSERT_NE(list, nullptr);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<wchar_t*>(L"Harbour");
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    SetFocus(list);

    HWND edit = reinterpret_cast<HWND>(SendMessageW(list, LVM_EDITLABELW, 0, 0));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), GetParam().limit);
    SendMessageW(list, LVM_CANCELEDITLABEL, 0, 0);
    window.Pump();

    window.state().game_process = OwnedHandle(OwnHandleOf(GetCurrentProcess()));  // stands for a running game
    EXPECT_EQ(SendMessageW(list, LVM_EDITLABELW, 0, 0), 0) << "no editing while the game runs";
    window.state().game_process.Reset();
}

INSTANTIATE_TEST_SUITE_P(Settings, WindowSavesLabelEdit,
                         testing::Values(LimitCase{"NoProfileSetting", "", "", 127},
                                         LimitCase{"ProfileSetting", "name_setting=Profile\n",
                                                   "[setting.profile]\nmax_length=15\nenv=P\n", 15},
                                         LimitCase{"ProfileWithoutLimit", "name_setting=profile\n",
                                                   "[setting.profile]\nenv=P\n", 127}),
                         [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

}  // namespace
