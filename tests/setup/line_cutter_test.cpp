// Output lines of any length: the pieces a long line is cut into, and setup.log's bytes, which
// must be those of the whole lines however the output is cut and however it arrives.
#include "setup/line_cutter.h"

#include "setup/output_log_win.h"
#include "setup/progress_parse.h"
#include "support/setup_helpers.h"

#include <gmock/gmock.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Piece {
    std::string bytes;
    bool ends = false;
    bool operator==(const Piece& other) const { return bytes == other.bytes && ends == other.ends; }
};

void PrintTo(const Piece& piece, std::ostream* out) {
    *out << "{\"" << ::testing::PrintToString(piece.bytes) << "\", " << (piece.ends ? "ends" : "goes on")
         << "}";
}

std::vector<Piece> Cut(std::size_t bound, const std::vector<std::string>& reads) {
    LineCutter cutter(bound);
    std::vector<Piece> pieces;
    const auto keep = [&pieces](std::string_view bytes, bool ends) {
        pieces.push_back({std::string(bytes), ends});
    };
    for (const std::string& read : reads)
        cutter.Add(read, keep);
    cutter.Finish(keep);
    return pieces;
}

// setup.log as it was written when every line was handled whole: each line cut by CutLines,
// decoded as UTF-8 when all of it is valid UTF-8 and otherwise in `oem`, then written as
// UTF-8 with CR LF.
std::string WholeLineLog(std::string output, UINT oem) {
    std::string log;
    CutLines(output, true, [&log, oem](std::string_view line) {
        const int length = static_cast<int>(line.size());
        UINT code_page = CP_UTF8;
        DWORD flags = MB_ERR_INVALID_CHARS;
        int size = MultiByteToWideChar(code_page, flags, line.data(), length, nullptr, 0);
        if (size <= 0) {
            code_page = oem;
            flags = 0;
            size = MultiByteToWideChar(code_page, flags, line.data(), length, nullptr, 0);
        }
        std::wstring text(static_cast<std::size_t>(size), L'\0');
        MultiByteToWideChar(code_page, flags, line.data(), length, text.data(), size);
        log += Utf8(text) + "\r\n";
    });
    return log;
}

// The same output through the cutter and the encoder, in the reads given.
std::string CutLineLog(const std::vector<std::string>& reads, std::size_t bound, UINT oem,
                       std::size_t memory_limit, std::size_t* longest_piece = nullptr) {
    std::string log;
    OutputLogEncoder encoder([&log](std::string_view bytes) { log += bytes; }, oem, memory_limit);
    LineCutter cutter(bound);
    const auto hand_on = [&](std::string_view piece, bool ends) {
        if (longest_piece)
            *longest_piece = std::max(*longest_piece, piece.size());
        encoder.Add(piece, ends);
    };
    for (const std::string& read : reads)
        cutter.Add(read, hand_on);
    cutter.Finish(hand_on);
    return log;
}

TEST(LineCutter, PiecesOfLongLines) {
    struct Case {
        std::vector<std::string> reads;
        std::vector<Piece> pieces;
    };
    const Case cases[] = {
        // Short lines are whole lines, as before: CR LF, LF and CR end one, empty ones go.
        {{"a\r\nb\n\nc"}, {{"a", true}, {"b", true}, {"c", true}}},
        {{"abcdefghij\n"}, {{"abcd", false}, {"efgh", false}, {"ij", true}}},
        // A line of just the bound: its end comes as an empty last piece.
        {{"abcd"}, {{"abcd", false}, {"", true}}},
        {{"abcd\r\n"}, {{"abcd", false}, {"", true}}},
        // CR and LF in reads of their own, right after a full piece.
        {{"ab", "cd", "\r", "\n", "e"}, {{"abcd", false}, {"", true}, {"e", true}}},
        {{"a\xE2\x82\xAC"
          "b"},
         {{"a\xE2\x82\xAC", false}, {"b", true}}},
        // A character begun at the cut waits for the next piece.
        {{"ab\xE2\x82\xAC"}, {{"ab", false}, {"\xE2\x82\xAC", true}}},
        {{"abc\xF0", "\x9F\x98\x80"}, {{"abc", false}, {"\xF0\x9F\x98\x80", false}, {"", true}}},
        {{"a\xC3",
          "\xA9"
          "bcd"},
         {{"a\xC3\xA9"
           "b",
           false},
          {"cd", true}}},
        // Bytes that cannot begin a character do not wait.
        {{"\x80\x80\x80\x80\x80"}, {{"\x80\x80\x80\x80", false}, {"\x80", true}}},
        {{"abc\xFF"
          "d"},
         {{"abc", false},
          {"\xFF"
           "d",
           true}}},
    };
    for (const Case& c : cases)
        EXPECT_THAT(Cut(4, c.reads), ::testing::ElementsAreArray(c.pieces))
            << ::testing::PrintToString(c.reads);
}

// Random output made of what builds print and what they should not: plain text, line ends of
// every kind, UTF-8 of every length, bytes that are not UTF-8, characters cut short, NUL,
// and double-byte characters of the Japanese OEM code page.
std::string RandomOutput(std::mt19937& random, std::size_t tokens, int line_end_weight) {
    static const char* const kPieces[] = {"a",
                                          "x",
                                          " ",
                                          "0",
                                          "[1/2]",
                                          "\xC3\xA9",
                                          "\xE2\x82\xAC",
                                          "\xF0\x9F\x98\x80",
                                          "\x80",
                                          "\xFF",
                                          "\xC0",
                                          "\xED\xA0\x80",
                                          "\xE2\x82",
                                          "\xF0\x9F",
                                          "" /* NUL */,
                                          "\x81\x40",
                                          "\x82\xA0",
                                          "\x83"};
    std::string output;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kPieces)) - 1 + line_end_weight);
    for (std::size_t i = 0; i < tokens; ++i) {
        const int choice = pick(random);
        if (choice >= static_cast<int>(std::size(kPieces))) {
            const char* const ends[] = {"\r\n", "\n", "\r"};
            output += ends[choice % 3];
        } else if (choice == 14) {
            output += '\0';
        } else {
            output += kPieces[choice];
        }
    }
    return output;
}

std::vector<std::string> RandomReads(std::mt19937& random, const std::string& output) {
    std::vector<std::string> reads;
    std::uniform_int_distribution<std::size_t> size(1, 24);
    for (std::size_t at = 0; at < output.size();) {
        const std::size_t take = std::min(size(random), output.size() - at);
        reads.push_back(output.substr(at, take));
        at += take;
    }
    return reads;
}

TEST(LineCutter, SetupLogHoldsWhatWholeLinesGaveForAnyOutput) {
    struct Setting {
        std::size_t bound;
        UINT oem;
        std::size_t memory_limit;  // before a waiting line goes to a temporary file
    };
    std::vector<Setting> settings;
    for (std::size_t bound : {4u, 5u, 7u, 16u, 64u}) {
        for (std::size_t memory_limit : {1u, 3u, 8u, 64u, 1u << 20})
            settings.push_back({bound, 437, memory_limit});
        // In UTF-8 and in a double-byte code page, a line's decoding can stop early only where
        // a character surely ends (after three ASCII bytes; after a byte below 0x40). These
        // outputs always reach one well before the memory limit.
        for (std::size_t memory_limit : {256u, 1u << 20})
            settings.push_back({bound, CP_UTF8, memory_limit});
        settings.push_back({bound, 932, 1u << 20});
    }
    std::mt19937 random(20240119);
    int checked = 0;
    for (const Setting& setting : settings) {
        for (int round = 0; round < 100; ++round) {
            const int line_end_weight = round % 4 == 0 ? 0 : round % 4 == 1 ? 1 : 6;
            const std::string output = RandomOutput(random, 1 + random() % 200, line_end_weight);
            const std::vector<std::string> reads = RandomReads(random, output);
            std::size_t longest = 0;
            const std::string got =
                CutLineLog(reads, setting.bound, setting.oem, setting.memory_limit, &longest);
            ASSERT_EQ(got, WholeLineLog(output, setting.oem))
                << "bound " << setting.bound << ", code page " << setting.oem << ", memory limit "
                << setting.memory_limit << ", output " << ::testing::PrintToString(output);
            EXPECT_LE(longest, setting.bound);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 100 * 40);
}

TEST(LineCutter, ALineLongerThanTheMemoryLimitThatTurnsOutNotUtf8IsDecodedWholeInTheOemCodePage) {
    // Valid UTF-8 for a long stretch, then one byte that is not: all of the line, also what
    // already went to the temporary file, is read in the OEM code page.
    std::string output;
    for (int i = 0; i < 5000; ++i)
        output += "\xC3\xA9";
    output += "\xFF tail\r\nnext \xC3\xA9\r\n";
    std::vector<std::string> reads;
    for (std::size_t at = 0; at < output.size(); at += 1000)
        reads.push_back(output.substr(at, 1000));
    EXPECT_EQ(CutLineLog(reads, 64, 437, 256), WholeLineLog(output, 437));
    EXPECT_EQ(CutLineLog(reads, 64, CP_UTF8, 256), WholeLineLog(output, CP_UTF8));
}

}  // namespace
