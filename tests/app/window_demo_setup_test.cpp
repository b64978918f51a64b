// The demo project's whole setup through the window, as a player does it:
// choose the disc image, Run setup, wait for "Setup finished. Press Play.",
// press Play, see the exit code.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/utf8_win.h"
#include "support/demo_disc.h"
#include "support/ini_fixture.h"
#include "window_fixture.h"

namespace {

std::wstring Utf8File(const std::wstring &path) {
  std::vector<std::uint8_t> bytes;
  std::wstring error;
  EXPECT_TRUE(ReadWholeFile(path, 1u << 24, bytes, error))
      << std::string(error.begin(), error.end());
  return FromUtf8(std::string(bytes.begin(), bytes.end()));
}

bool Contains(const std::wstring &text, const std::wstring &part) {
  return text.find(part) != std::wstring::npos;
}

TEST(WindowDemoSetup, SetsTheDemoUpFromItsDiscAndPlaysIt) {
  IniTempFolder folder;
  std::wstring error;
  const std::wstring manifest = StageDemoProject(folder.path(), error);
  ASSERT_FALSE(manifest.empty()) << std::string(error.begin(), error.end());
  TestWindow window;
  ASSERT_TRUE(window.Open(manifest)) << window.error();
  // Any error box the run shows is answered (and reported below), so nothing
  // hangs.
  MessageBoxAnswerer answerer(L"Lanternfall");

  const std::wstring iso = folder.PathOf(L"lanternfall.iso");
  SetWindowTextW(window.Child(110), iso.c_str()); // the game-copy box
  window.Command(113);                            // Run setup
  ASSERT_TRUE(window.PumpUntil(
      [&] { return window.Status() == L"Setup finished. Press Play."; },
      120000))
      << "status: "
      << std::string(window.Status().begin(), window.Status().end());
  EXPECT_EQ(answerer.text(), L"<no message box>");

  // The log view holds what setup.log holds: the disc extracted, its SHA-1
  // checked, both steps run.
  const std::wstring log = Utf8File(folder.PathOf(L"setup.log"));
  EXPECT_EQ(TextOf(window.Child(115)), log);
  for (const std::wstring &line :
       {std::wstring(L"  found    Command interpreter\r\n"),
        std::wstring(L"  found    Demo build tools\r\n"),
        L"Extracting " + iso + L" into " + folder.PathOf(L"game") + L"\r\n",
        std::wstring(
            L"default.xbe SHA-1 9ffabee168ea150e9507182a626d52e5a604dac0\r\n"),
        std::wstring(L"The game copy matches the expected version.\r\n"),
        std::wstring(L"\r\n== Unpack the game data\r\n"),
        std::wstring(L"  unpacked media\\lanternfall.pak\r\n"),
        std::wstring(L"== Build the game: done (exit code 0, "),
        std::wstring(L"Build succeeded: bin\\demo-game.exe\r\n")}) {
    EXPECT_TRUE(Contains(log, line)) << std::string(line.begin(), line.end());
  }
  EXPECT_EQ(log.substr(log.size() - 19), L"\r\nSetup finished.\r\n");

  window.Command(1); // Play
  EXPECT_EQ(window.Status().rfind(L"Running (pid ", 0), 0u)
      << std::string(window.Status().begin(), window.Status().end());
  ASSERT_TRUE(window.PumpUntil(
      [&] { return window.Status().rfind(L"Game exited", 0) == 0; }));
  EXPECT_EQ(window.Status(), L"Game exited with code 0 (0x00000000)");
}

} // namespace
