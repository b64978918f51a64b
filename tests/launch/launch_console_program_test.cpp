/*
 * Checks how a program file is told to be a console program or not. The file tests go from built
 * programs to small images made with MinimalPeImage and then to damaged, cut or missing files, and
 * ask IsConsoleProgram by path. The last test hands byte spans straight to PeHeaderOffset and
 * IsConsoleSubsystem, so the exact read sizes can be checked without a file.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "launch/pe_header.h"
#include "launch/start_game.h"
#include "support/ini_fixture.h"
#include "support/pe_fixture.h"
#include "support/test_paths.h"

namespace {

TEST(IsConsoleProgram, TellsTheSubsystemOfRealBuilds) {
    EXPECT_TRUE(IsConsoleProgram(BuiltProgram(L"demo-game.exe")));
    EXPECT_FALSE(IsConsoleProgram(BuiltProgram(L"demo-game-gui.exe")));
    EXPECT_FALSE(IsConsoleProgram(BuiltProgram(L"corvane.exe")));
}

TEST(IsConsoleProgram, ReadsMinimalImagesOfBothLayouts) {
    IniTempFolder folder;
    struct Case {
        std::uint16_t subsystem;
        PeKind kind;
        std::uint32_t pe_offset;
        bool console;
    };
    // An offset of 0x40 puts the PE header right behind the 64-byte DOS header. 0x0103 carries the
    // console value 3 in its low byte, so a reader that took one byte of the 16-bit field would
    // wrongly say true.
    const Case cases[] = {
        {kSubsystemWindowsConsole, PeKind::Pe32Plus, 0x80, true},
        {kSubsystemWindowsConsole, PeKind::Pe32, 0x80, true},
        {kSubsystemWindowsConsole, PeKind::Pe32Plus, 0x40, true},
        {kSubsystemWindowsConsole, PeKind::Pe32Plus, 0x1000, true},
        {kSubsystemWindowsGui, PeKind::Pe32Plus, 0x80, false},
        {kSubsystemWindowsGui, PeKind::Pe32, 0x80, false},
        {1, PeKind::Pe32Plus, 0x80, false},  // native
        {0x0103, PeKind::Pe32Plus, 0x80, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::wstring path = folder.PathOf(L"image" + std::to_wstring(index++) + L".exe");
        ASSERT_TRUE(WriteBinaryFile(path, MinimalPeImage(c.subsystem, c.kind, c.pe_offset)));
        EXPECT_EQ(IsConsoleProgram(path), c.console) << c.subsystem << " at " << c.pe_offset;
    }
}

TEST(IsConsoleProgram, IsFalseForJunkTruncatedAndMissingFiles) {
    IniTempFolder folder;
    // The variants below start from this valid console image and differ from it in one place, so a
    // false result can be put down to that one change.
    const std::vector<std::uint8_t> console = MinimalPeImage(kSubsystemWindowsConsole);

    std::vector<std::uint8_t> wrong_mz = console;
    wrong_mz[1] = 'Y';
    std::vector<std::uint8_t> wrong_pe = console;
    // The signature is "PE" and two zero bytes. This spoils the third byte, which a check of the
    // two letters alone would miss.
    wrong_pe[0x80 + 2] = 1;
    std::vector<std::uint8_t> far_offset = console;
    // The offset is little-endian, so changing its top byte turns 0x80 into 0x7F000080.
    far_offset[60 + 3] = 0x7F;  // PE header offset beyond the end of the file
    // Just short of the 264 bytes read at the PE header.
    const std::vector<std::uint8_t> cut_pe(console.begin(), console.begin() + 0x80 + kPeHeaderReadSize - 1);
    const std::vector<std::uint8_t> cut_dos(console.begin(), console.begin() + kDosHeaderSize - 1);
    const std::string text = "MZ is how this text file begins, but it is no program at all.\r\n";
    std::vector<std::uint8_t> text_bytes(text.begin(), text.end());
    // 400 bytes is more than 0x80 + 264 = 392, so the text is not turned down merely for being
    // short.
    text_bytes.resize(400, 'x');

    const std::vector<std::pair<const wchar_t*, std::vector<std::uint8_t>>> cases = {
        {L"empty.exe", {}},        {L"wrong_mz.exe", wrong_mz}, {L"wrong_pe.exe", wrong_pe},
        {L"far.exe", far_offset},  {L"cut_pe.exe", cut_pe},     {L"cut_dos.exe", cut_dos},
        {L"text.exe", text_bytes},
    };
    for (const auto& [name, bytes] : cases) {
        const std::wstring path = folder.PathOf(name);
        ASSERT_TRUE(WriteBinaryFile(path, bytes));
        EXPECT_FALSE(IsConsoleProgram(path)) << name;
    }
    EXPECT_FALSE(IsConsoleProgram(folder.PathOf(L"missing.exe")));
    EXPECT_FALSE(IsConsoleProgram(folder.path()));
}

TEST(PeHeader, ChecksSignaturesAndSizes) {
    // 0x90 instead of the 0x80 used above shows that the offset is read from the image.
    const std::vector<std::uint8_t> image = MinimalPeImage(kSubsystemWindowsConsole, PeKind::Pe32Plus, 0x90);
    const std::span<const std::uint8_t> bytes(image);
    EXPECT_EQ(PeHeaderOffset(bytes.first(kDosHeaderSize)), 0x90u);
    EXPECT_EQ(PeHeaderOffset(bytes.first(kDosHeaderSize - 1)), std::nullopt);
    EXPECT_TRUE(IsConsoleSubsystem(bytes.subspan(0x90, kPeHeaderReadSize)));
    EXPECT_FALSE(IsConsoleSubsystem(bytes.subspan(0x90, kPeHeaderReadSize - 1)));
    // The span has the right length but starts 16 bytes before the signature.
    EXPECT_FALSE(IsConsoleSubsystem(bytes.subspan(0x80, kPeHeaderReadSize)));
}

}  // namespace
