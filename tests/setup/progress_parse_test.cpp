/*
 * Pins down how lines of step output become a fraction from 0 to 1, how that fraction creeps while
 * no output arrives, and how raw bytes are cut into lines. One StepProgress carries both the rules
 * and the running state, so the order of the ParseProgressLine and IdleProgress calls is part of
 * what a test checks. Ticks are passed in as plain numbers, so no test waits for real time. The
 * wildcard and line-cutting tests at the end keep no state between cases.
 */
#include "setup/progress_parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

StepProgress TwoMarkers() {
    StepProgress p;
    p.rules.markers = {{L"Configuring", 0.1}, {L"Building", 0.6}};
    return p;
}

// When the rest is not flushed, what CutLines left in the buffer is added as a last "rest:" entry,
// so one comparison checks both the lines handed out and the bytes kept back.
std::vector<std::string> Cut(const std::string& bytes, bool rest) {
    std::string buffer = bytes;
    std::vector<std::string> lines;
    CutLines(buffer, rest, [&lines](std::string_view line) { lines.emplace_back(line); });
    if (!rest)
        lines.push_back("rest:" + buffer);
    return lines;
}

}  // namespace

TEST(ProgressParse, FirstMarkerThenIdleCreepTowardTheNext) {
    StepProgress p = TwoMarkers();
    p.last_tick = 5000;
    EXPECT_DOUBLE_EQ(ParseProgressLine(p, L"-- Configuring done"), 0.1);
    EXPECT_DOUBLE_EQ(ProgressCeiling(p), 0.6);
    EXPECT_FALSE(IdleProgress(p, 5999));  // not a whole second yet
    ASSERT_TRUE(IdleProgress(p, 6000));
    // One creep step covers 0.5 % of the way left to the ceiling: 0.1 + (0.6 - 0.1) * 0.005 =
    // 0.1025.
    EXPECT_DOUBLE_EQ(p.current, 0.1 + 0.5 * 0.005);
    EXPECT_FALSE(IdleProgress(p, 6999));  // at most once per second, counted from the last update
    ASSERT_TRUE(IdleProgress(p, 7000));
    // The second step starts from 0.1025 and takes 0.5 % of the remaining 0.4975, giving
    // 0.1049875. The steps shrink, so creeping alone does not reach the next marker's value.
    const double second = 0.1 + 0.5 * 0.005;
    EXPECT_DOUBLE_EQ(p.current, second + (0.6 - second) * 0.005);
    EXPECT_DOUBLE_EQ(ParseProgressLine(p, L"Building target"), 0.6);
    EXPECT_DOUBLE_EQ(ProgressCeiling(p), 1.0);
}

TEST(ProgressParse, IdleCreepWrapsWithTheTickCounter) {
    StepProgress p = TwoMarkers();
    // The elapsed time has to come from 32-bit unsigned subtraction: 0x300 - 0xFFFFFF00 = 0x400.
    // Comparing the two ticks directly would make the later one look earlier.
    p.last_tick = 0xFFFFFF00u;
    ParseProgressLine(p, L"Configuring");
    EXPECT_TRUE(IdleProgress(p, 0x00000300u));  // 1024 ms later, across the wrap
}

TEST(ProgressParse, NoMarkersNoCreep) {
    StepProgress p;
    EXPECT_FALSE(IdleProgress(p, 1000));
    EXPECT_EQ(p.last_tick, 1000u);  // the second still counts as used
    EXPECT_DOUBLE_EQ(p.current, 0);
}

TEST(ProgressParse, CountedLinesStopTheCreepUntilTheNextMarker) {
    StepProgress p = TwoMarkers();
    ParseProgressLine(p, L"Configuring");
    ParseProgressLine(p, L"[1/10] cc a.c");
    // This flag is what holds the creep back: after a real count the fraction stands still between
    // lines until a marker clears the flag.
    EXPECT_TRUE(p.counted);
    const double before = p.current;
    EXPECT_FALSE(IdleProgress(p, 1000));
    EXPECT_DOUBLE_EQ(p.current, before);
    ParseProgressLine(p, L"Building");
    EXPECT_FALSE(p.counted);
}

TEST(ProgressParse, IdleCreepNeverMovesTheFractionBack) {
    // Counted lines reach 0.9 before the first marker; a later marker of 0.5 is matched
    // (skipping the first) and the one after it is worth only 0.3, so the ceiling is 0.5.
    StepProgress p;
    p.rules.markers = {{L"A", 0.9}, {L"B", 0.5}, {L"C", 0.3}};
    EXPECT_DOUBLE_EQ(ParseProgressLine(p, L"[9/9] x"), 0.9);
    EXPECT_DOUBLE_EQ(ParseProgressLine(p, L"B"), 0.9);
    EXPECT_DOUBLE_EQ(ProgressCeiling(p), 0.5);
    // The marker has cleared the counted flag, so only the ceiling can refuse the creep here.
    // Taking 0.5 % of the way from 0.9 to 0.5 would pull the fraction down to 0.898.
    EXPECT_FALSE(IdleProgress(p, 1000));
    EXPECT_DOUBLE_EQ(p.current, 0.9);
}

TEST(ProgressParse, BracketCounterFillsTheSpanAndNeverGoesBack) {
    StepProgress p = TwoMarkers();
    ParseProgressLine(p, L"Configuring");
    ParseProgressLine(p, L"Building");
    // The counter fills the span from the last marker to the ceiling: 0.6 + 0.4 * 40/80 = 0.8. The
    // next line would give 0.65 and is ignored as a step back, and 200/80 is held at a full span.
    EXPECT_DOUBLE_EQ(ParseProgressLine(p, L"[40/80] Compiling x.cpp"), 0.8);
    EXPECT_DOUBLE_EQ(ParseProgressLine(p, L"[10/80] Compiling y.cpp"), 0.8);
    EXPECT_DOUBLE_EQ(ParseProgressLine(p, L"[200/80] more than all"), 1.0);
}

TEST(ProgressParse, CounterForms) {
    struct Case {
        const wchar_t* line;
        bool counted;
    };
    // The bracket must open the line, spaces may stand before either number but not after the
    // total, and a total of 0 is no counter, since it could not be divided by.
    const Case cases[] = {
        {L"[40/80] x", true},   {L"[ 40/80] x", true},  {L"[40/ 80] x", true}, {L"[40/0] x", false},
        {L"[40/80 ] x", false}, {L" [40/80] x", false}, {L"[40-80] x", false}, {L"40/80] x", false},
        {L"[40/80", false},     {L"[x/80] x", false},
    };
    for (const Case& c : cases) {
        StepProgress p;
        ParseProgressLine(p, c.line);
        EXPECT_EQ(p.counted, c.counted) << std::wstring(c.line).size();
        // Without markers the span is the whole range, so 40/80 gives 0.5. A refused line leaves
        // the fraction at 0.
        EXPECT_DOUBLE_EQ(p.current, c.counted ? 0.5 : 0.0);
    }
}

TEST(ProgressParse, CountPatternAddsItsShareAndIsNeverReadAsACounter) {
    StepProgress p;
    p.rules.count_pattern = L"Compiling *";
    p.rules.count_total = 200;
    EXPECT_DOUBLE_EQ(ParseProgressLine(p, L"  Compiling a.cpp  "), 1.0 / 200);  // trimmed first
    EXPECT_DOUBLE_EQ(ParseProgressLine(p, L"Compiling b.cpp"), 2.0 / 200);
    EXPECT_DOUBLE_EQ(ParseProgressLine(p, L"Linking"), 2.0 / 200);
    // A line the pattern takes counts as one line, even when it also looks like a counter.
    p.rules.count_pattern = L"[*";
    StepProgress q = p;
    q.counted_lines = 0;
    q.current = 0;
    // Read as a counter this line would give 150/200 = 0.75; as one matching line it gives 0.005.
    EXPECT_DOUBLE_EQ(ParseProgressLine(q, L"[150/200] x"), 1.0 / 200);
}

TEST(ProgressParse, MarkersAreTakenInOrderAndALaterOneSkipsTheEarlier) {
    StepProgress p;
    p.rules.markers = {{L"A-mark", 0.2}, {L"B-mark", 0.5}, {L"C-mark", 0.8}};
    ParseProgressLine(p, L"C-mark first");
    // next_marker is the index of the next marker to look for, so 3 means that the list is used
    // up.
    EXPECT_EQ(p.next_marker, 3u);
    EXPECT_DOUBLE_EQ(p.current, 0.8);
    ParseProgressLine(p, L"A-mark B-mark");  // both are behind it for good
    EXPECT_EQ(p.next_marker, 3u);
    EXPECT_DOUBLE_EQ(p.base, 0.8);
    // One marker per line, the first that matches from the next one on.
    StepProgress q;
    q.rules.markers = p.rules.markers;
    ParseProgressLine(q, L"B-mark and C-mark");
    EXPECT_EQ(q.next_marker, 2u);
    EXPECT_DOUBLE_EQ(q.current, 0.5);
}

TEST(ProgressParse, EmptyMarkerMatchesAnyLineAndMarkersAreCaseSensitive) {
    StepProgress p;
    p.rules.markers = {{L"", 0.3}, {L"Done", 0.9}};
    ParseProgressLine(p, L"x");
    EXPECT_DOUBLE_EQ(p.current, 0.3);
    ParseProgressLine(p, L"done");
    EXPECT_DOUBLE_EQ(p.current, 0.3);
    ParseProgressLine(p, L"Do");  // shorter than the marker
    EXPECT_EQ(p.next_marker, 1u);
}

TEST(ProgressParse, MarkerResetsTheLineCount) {
    StepProgress p;
    p.rules.markers = {{L"half", 0.5}};
    p.rules.count_pattern = L"step *";
    p.rules.count_total = 4;
    ParseProgressLine(p, L"step 1");  // 0.5 * 1/4
    EXPECT_DOUBLE_EQ(p.current, 0.125);
    ParseProgressLine(p, L"half");
    EXPECT_EQ(p.counted_lines, 0);
    EXPECT_DOUBLE_EQ(ParseProgressLine(p, L"step 2"), 0.5 + 0.5 * 0.25);
}

TEST(Wildcard, Matches) {
    struct Case {
        const wchar_t* text;
        const wchar_t* pattern;
        bool match;
    };
    // A pattern must cover the whole text. "a*bc" on "abcbc" needs a retry: the first "bc" matches
    // but leaves text over, so the star has to grow and take it.
    const Case cases[] = {
        {L"", L"", true},
        {L"", L"*", true},
        {L"", L"**", true},
        {L"", L"?", false},
        {L"a", L"", false},
        {L"abc", L"abc", true},
        {L"abc", L"ABC", false},
        {L"abc", L"a?c", true},
        {L"abc", L"a*", true},
        {L"abc", L"*c", true},
        {L"abc", L"*b*", true},
        {L"abc", L"*d*", false},
        {L"aXbXc", L"a*b*c", true},
        {L"abcbc", L"a*bc", true},
        {L"Compiling x.cpp", L"Compiling *", true},
        {L"Compiling", L"Compiling *", false},
        {L"mississippi", L"m*iss*ppi", true},
        {L"mississippi", L"m*iss*ppx", false},
        {L"ab", L"a*?", true},
        {L"a", L"a*?", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.text, c.pattern), c.match)
            << std::string(c.text, c.text + wcslen(c.text)) << " ~ "
            << std::string(c.pattern, c.pattern + wcslen(c.pattern));
}

TEST(OutputLines, CrLfLfAndCrEndLinesAndEmptyLinesAreDropped) {
    EXPECT_EQ(Cut("a\r\nb\n\nc", true), (std::vector<std::string>{"a", "b", "c"}));
    // Without the flush an unfinished line stays in the buffer, because more bytes of it may
    // follow.
    EXPECT_EQ(Cut("a\r\nb\n\nc", false), (std::vector<std::string>{"a", "b", "rest:c"}));
    EXPECT_EQ(Cut("x\ry\r\r\n", false), (std::vector<std::string>{"x", "y", "rest:"}));
    EXPECT_EQ(Cut("", true), (std::vector<std::string>{}));
    EXPECT_EQ(Cut("\r\n\r\n", true), (std::vector<std::string>{}));
}
