// A command's output through the line cutter, read in chunks and cut at a bound that the input
// chooses. The first two bytes are the bound (4 and up) and the seed of the chunk sizes; the rest
// is the output. Checked against CutLines, which hands on whole lines: the pieces of each line
// joined are that line, only a line's last piece ends it (and only it may be empty), no piece is
// longer than the bound, and no cut splits a UTF-8 sequence that the line holds whole.
#include "setup/line_cutter.h"
#include "setup/progress_parse.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The length of the UTF-8 sequence that `byte` begins, or 0 for a continuation byte.
std::size_t SequenceLength(unsigned char byte) {
    if ((byte & 0xC0) == 0x80)
        return 0;
    return byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::size_t bound = 4 + data[0] % 61;
    unsigned seed = data[1];
    std::string output(reinterpret_cast<const char*>(data) + 2, size - 2);

    std::vector<std::string> expected;
    std::string copy = output;
    CutLines(copy, true, [&expected](std::string_view line) { expected.emplace_back(line); });

    std::vector<std::string> got;
    std::string line;
    std::vector<std::size_t> cuts;  // where the current line's pieces end, but its last
    bool open = false;
    LineCutter cutter(bound);
    const auto piece = [&](std::string_view bytes, bool ends) {
        if (bytes.size() > bound || (!ends && bytes.empty()))
            std::abort();  // only a line's end may come as an empty piece
        line += bytes;
        open = !ends;
        if (!ends) {
            cuts.push_back(line.size());
            return;
        }
        // No cut splits a sequence of a lead byte and the continuation bytes it needs.
        for (const std::size_t cut : cuts) {
            for (std::size_t back = 1; back <= 3 && back <= cut; ++back) {
                const std::size_t lead = cut - back;
                const std::size_t length = SequenceLength(static_cast<unsigned char>(line[lead]));
                if (length == 0)
                    continue;
                std::size_t end = cut;
                while (end < lead + length && end < line.size() &&
                       SequenceLength(static_cast<unsigned char>(line[end])) == 0)
                    ++end;
                if (length > back && end == lead + length)
                    std::abort();
                break;
            }
        }
        got.push_back(line);
        line.clear();
        cuts.clear();
    };
    for (std::size_t at = 0; at < output.size();) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t take = std::min<std::size_t>(1 + (seed >> 16) % 97, output.size() - at);
        cutter.Add(std::string_view(output).substr(at, take), piece);
        at += take;
    }
    cutter.Finish(piece);
    if (open || got != expected)
        std::abort();
    return 0;
}
