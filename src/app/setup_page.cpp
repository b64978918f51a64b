/*
 * Turns the manifest and the state of a setup run into what the Setup page's controls show. The
 * two Text functions build strings, and their Refresh counterparts put them into the controls if
 * those exist. RefreshRunSetupButton describes an idle page and does nothing during a run, while
 * SetSetupRunning switches the controls between the two conditions. The two chooser functions
 * share ChooseGameCopy, which writes the picked path into the game-copy box.
 */
#include "app/setup_page.h"

#include <windows.h>

#include <commctrl.h>
#include <shobjidl.h>

#include "app/app_messages.h"
#include "app/file_dialog.h"
#include "app/layout.h"
#include "app/window_state.h"
#include "manifest/game_files.h"
#include "manifest/manifest.h"
#include "manifest/paths.h"
#include "manifest/user_settings.h"

namespace {

// DrawStepListText looks for these same five characters at the start of a line, so a new mark must
// be added there too. StepState::Pending has no case and gets the default circle, as does an
// unknown number.
const wchar_t* Mark(std::int32_t state) {
    switch (static_cast<StepState>(state)) {
        case StepState::Running:
            return L"\u25B6";
        case StepState::Done:
            return L"\u2714";
        case StepState::Skipped:
            return L"\u2013";
        case StepState::Failed:
            return L"\u2716";
        default:
            return L"\u25CB";
    }
}

}  // namespace

std::wstring StepListText(MainWindow& w) {
    std::wstring text;
    for (std::size_t i = 0; i < w.step_names.size(); ++i) {
        if (i > 0)
            text += L"\r\n";
        // step_states may be shorter than step_names; a step without an entry is treated as state
        // 0 instead of reading past the end.
        const std::int32_t state = i < w.step_states.size() ? w.step_states[i] : 0;
        text += std::wstring(Mark(state)) + L"   " + w.step_names[i];
        if (state == static_cast<std::int32_t>(StepState::Skipped))
            text += L"  (skipped: already done)";
    }
    return text;
}

void RefreshStepList(MainWindow& w) {
    if (w.step_list)
        SetWindowTextW(w.step_list, StepListText(w).c_str());
}

std::wstring GameCopyNoteText(MainWindow& w) {
    const Manifest& m = w.manifest;
    // The check needs the expanded, resolved folder, while the note shows game_dir as the manifest
    // spells it.
    const std::wstring folder = ResolvePath(m.root, ExpandPlaceholders(m, m.setup.game_dir));
    const bool present = GameFilesInPlace(folder, m.setup.game_check);
    return present ? L"The game files are already in " + m.setup.game_dir +
                         L"\\. Leave the box empty to use them."
                   : m.setup.game_label + L": an .iso disc image, or a folder with the extracted disc.";
}

void RefreshGameCopyNote(MainWindow& w) {
    if (w.game_copy_note)
        SetWindowTextW(w.game_copy_note, GameCopyNoteText(w).c_str());
}

void RefreshRunSetupButton(MainWindow& w, bool mark_done) {
    if (!w.run_setup || w.setup.running())
        return;
    const bool needed = IsSetupNeeded(w.manifest);
    SetWindowTextW(w.run_setup, needed ? L"Run setup" : L"Set up again\u2026");
    // While setup is still needed, the step list and the log stay as they are, even with mark_done
    // set.
    if (needed || !mark_done)
        return;
    // Sized from step_names, so each listed step gets a check mark whatever the vector held
    // before.
    w.step_states.assign(w.step_names.size(), static_cast<std::int32_t>(StepState::Done));
    RefreshStepList(w);
    SetWindowTextW(w.setup_log,
                   L"Setup is done: the game is built and ready to play.\r\n\r\n"
                   L"Set up again only to rebuild it from scratch, for example after updating "
                   L"the game's files or when the build is broken.");
}

void SetSetupRunning(MainWindow& w, bool running) {
    // Set before LayoutWindow is called, so that the layout works with the new value.
    w.progress_shown = running;
    SendMessageW(w.progress, PBM_SETPOS, 0, 0);
    // The bar belongs to page 0; a run that starts while another page is open leaves it hidden.
    ShowWindow(w.progress, running && w.current_page == 0 ? SW_SHOW : SW_HIDE);
    LayoutWindow(w);
    EnableWindow(w.run_setup, !running);
    EnableWindow(w.cancel_setup, running);
    // The end of a run does not enable Play by itself: a game process still present keeps it
    // disabled.
    EnableWindow(w.play, !running && !w.game_process);
    for (HWND control : {w.game_copy, w.disc_image, w.folder})
        if (control)
            EnableWindow(control, !running);
}

namespace {

void ChooseGameCopy(MainWindow& w, bool folder) {
    const std::wstring path = PickPath(
        w.window, [folder](IFileOpenDialog* dialog) { return PrepareGameCopyDialog(dialog, folder); });
    if (!path.empty())  // cancelled: the box keeps its text
        SetWindowTextW(w.game_copy, path.c_str());
}

}  // namespace

// Stops at the first call that fails and returns false. The folder chooser returns before the file
// filters, which are for picking a file.
bool PrepareGameCopyDialog(IFileOpenDialog* dialog, bool folder) {
    FILEOPENDIALOGOPTIONS options = 0;
    if (FAILED(dialog->GetOptions(&options)))
        return false;
    // Added to the options read above, so the dialog's defaults stay. FOS_FORCEFILESYSTEM limits
    // the choice to items with a file system path, which is what the box needs.
    options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | (folder ? FOS_PICKFOLDERS : FOS_FILEMUSTEXIST);
    if (FAILED(dialog->SetOptions(options)))
        return false;
    if (folder)
        return SUCCEEDED(dialog->SetTitle(L"Choose the folder that holds the extracted disc"));
    const COMDLG_FILTERSPEC types[] = {{L"Disc images (*.iso, *.xiso)", L"*.iso;*.xiso"},
                                       {L"All files", L"*.*"}};
    return SUCCEEDED(dialog->SetFileTypes(2, types)) &&
           SUCCEEDED(dialog->SetTitle(L"Choose your game's disc image"));
}

void ChooseDiscImage(MainWindow& w) {
    ChooseGameCopy(w, false);
}

void ChooseGameFolder(MainWindow& w) {
    ChooseGameCopy(w, true);
}
