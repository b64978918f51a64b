/*
 * Finds the picture to show behind the window, keeps a version fitted to the client area, and
 * turns that into the bitmap and brush used for painting. LoadBackgroundAndLogo fills the window's
 * BackgroundArt and must run before ComposeBackground, which only works from what is loaded there.
 * Composing is split in two: the fitted canvas is cached by size, and the panels and logo go onto
 * a copy of it each time. Choosing an image only tests the file and records the path, so the
 * loaded art changes with the next load.
 */
#include "app/background.h"

#include <windows.h>

#include <shlwapi.h>
#include <shobjidl.h>

#include <cstring>

#include "app/file_dialog.h"
#include "app/window_state.h"
#include "art/cover_win.h"
#include "art/sources_win.h"
#include "base/gdi_win.h"
#include "base/text.h"
#include "manifest/manifest.h"
#include "manifest/user_settings.h"

namespace {

// Loads into art.art as a side effect of working out the label text. A user choice wins over the
// manifest's art, and art.art must be empty on entry because the paths that load nothing do not
// clear it.
std::wstring Describe(const Manifest& manifest, BackgroundArt& art) {
    const std::wstring choice = Trim(manifest.user_values.background);
    const std::wstring name = PathFindFileNameW(choice.c_str());
    if (ToLower(choice) == L"none")
        return L"Background: none";
    if (!choice.empty()) {
        if (LoadFirstArt(manifest, choice, art.art, LargestDrawnSize(true)))
            return L"Background: " + name;
        // A choice that cannot be read does not fall back to the game's art, so the label names
        // the file that failed.
        return L"Background: cannot read " + name;
    }
    if (manifest.background.empty())
        return L"Background: none";
    if (LoadFirstArt(manifest, manifest.background, art.art, LargestDrawnSize(true)))
        return L"Background: game art";
    // Before setup has run, missing art is reported as still to come rather than as absent from
    // the disc.
    if (IsSetupNeeded(manifest))
        return L"Background: game art (after setup)";
    return L"Background: none (no art on this disc)";
}

ArtRect ToArtRect(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// A 32-bit top-down DIB section of the canvas's size holding its pixels; empty on failure.
OwnedBitmap MakeBitmap(const ArtImage& canvas) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = canvas.width;
    // A negative height makes the first row the top one, matching the order of the canvas pixels.
    info.bmiHeader.biHeight = -canvas.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    OwnedBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits)
        return {};
    // Rows of 32-bit pixels need no padding (3 pixels are 12 bytes, already a multiple of 4), so
    // one copy covers the whole image. It relies on pixels holding no more than width times height
    // values.
    std::memcpy(bits, canvas.pixels.data(), canvas.pixels.size() * sizeof(std::uint32_t));
    return bitmap;
}

// The path the user picked in the dialog, or empty when none was.
std::wstring PickImage(HWND owner) {
    return PickPath(owner, [](IFileOpenDialog* dialog) {
        FILEOPENDIALOGOPTIONS options = 0;
        // The dialog's current options are read first so that its defaults stay set when the two
        // flags are added.
        dialog->GetOptions(&options);
        dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_FILEMUSTEXIST);
        const COMDLG_FILTERSPEC types[] = {
            {L"Images (*.png, *.jpg, *.bmp, *.gif, *.tif)", L"*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.tif;*.tiff"},
            {L"All files", L"*.*"},
        };
        dialog->SetFileTypes(2, types);
        dialog->SetTitle(L"Choose a background image");
        return true;
    });
}

}  // namespace

void LoadBackgroundAndLogo(MainWindow& w) {
    BackgroundArt& art = w.art;
    // This also drops the cached canvas. Without it, ComposeBackground would find a canvas of the
    // right size and go on showing the previous picture.
    art = BackgroundArt{};
    const Manifest& manifest = w.manifest;
    const std::wstring description = Describe(manifest, art);
    // No logo without a background; a logo that cannot be read is simply left out.
    if (!art.art.Empty() && !manifest.logo.empty())
        LoadFirstArt(manifest, manifest.logo, art.logo, LargestDrawnSize(false));
    w.background_description = description;
    if (w.background_label)
        SetWindowTextW(w.background_label, description.c_str());
}

bool HasBackgroundArt(MainWindow& w) {
    return !w.art.art.Empty();
}

void ComposeBackground(MainWindow& w) {
    // Both are released before the early returns below, so a failed or skipped composition leaves
    // no stale picture behind.
    w.background_brush.Reset();
    w.background_bitmap.Reset();
    BackgroundArt& art = w.art;
    RECT client{};
    GetClientRect(w.window, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (art.art.Empty() || width <= 0 || height <= 0)
        return;
    // Fitting the art is repeated only when the client size changes. If only a panel or the logo
    // box moves, the cached canvas is used again.
    if (art.canvas.width != width || art.canvas.height != height) {
        ArtImage canvas = CoverCanvas(art.art, width, height);
        if (canvas.Empty())
            return;  // no background this time; the cache keeps what it had
        art.canvas = std::move(canvas);
    }
    // A copy, so the panels and logo never get into the cached canvas and cannot pile up over
    // repeated calls.
    ArtImage picture = art.canvas;
    FinishCanvas(picture, ToArtRect(w.navigation_panel), ToArtRect(w.content_panel), art.logo,
                 ToArtRect(w.logo_box));
    w.background_bitmap = MakeBitmap(picture);
    if (w.background_bitmap)
        w.background_brush.Reset(CreatePatternBrush(w.background_bitmap.Get()));
}

void ChooseBackgroundImage(MainWindow& w) {
    const std::wstring path = PickImage(w.window);
    if (!path.empty())
        UseChosenBackground(w, path);
}

bool UseChosenBackground(MainWindow& w, const std::wstring& path) {
    Manifest& manifest = w.manifest;
    // Receives the trial load and is then discarded; the window's own art is not touched here.
    ArtImage scratch;
    if (LoadFirstArt(manifest, path, scratch, LargestDrawnSize(true))) {
        w.SetStatusIfAny(SetBackgroundChoice(manifest, path));
        return true;
    }
    MessageBoxW(w.window, FitForMessageBox(L"Cannot read this image:\n" + path).c_str(),
                w.game_title().c_str(), MB_ICONERROR);
    return false;
}
