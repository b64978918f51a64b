#pragma once
// Cutting a command's output into lines as it arrives, in time and memory that stay linear
// and bounded however the command prints. Portable (no Windows header).

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

// Every CR or LF ends a line (so CR LF, LF and CR all do) and empty lines are dropped, as
// CutLines does. A line that grows to `bound` bytes without ending is handed on in pieces
// of about that size: the bytes of one line are the pieces' bytes joined, in order, and only
// its last piece says that it ends the line (that piece may be empty, when the line ended
// right after a full piece). A piece never ends inside a UTF-8 sequence that the next bytes
// could complete: up to three bytes of a character begun at the cut wait for the next piece.
class LineCutter {
public:
    static constexpr std::size_t kDefaultBound = 1u << 16;

    explicit LineCutter(std::size_t bound = kDefaultBound) : bound_(bound < 4 ? 4 : bound) {}

    // The next bytes of the output; piece(std::string_view bytes, bool ends_line) is called for
    // each piece they complete.
    template <typename PieceFn>
    void Add(std::string_view bytes, PieceFn&& piece) {
        while (!bytes.empty()) {
            const std::size_t end = LineEnd(bytes);
            Append(bytes.substr(0, end), piece);
            if (end == bytes.size())
                return;
            EndLine(piece);
            bytes.remove_prefix(end + 1);
        }
    }

    // The output has ended: an unterminated last line is handed on as ended.
    template <typename PieceFn>
    void Finish(PieceFn&& piece) {
        EndLine(piece);
    }

private:
    template <typename PieceFn>
    void Append(std::string_view run, PieceFn& piece) {
        while (!run.empty()) {
            const std::size_t take = std::min(run.size(), bound_ - pending_.size());
            pending_.append(run.substr(0, take));
            run.remove_prefix(take);
            if (pending_.size() < bound_)
                return;
            const std::size_t cut = PieceEnd(pending_);
            piece(std::string_view(pending_).substr(0, cut), false);
            pending_.erase(0, cut);
            continued_ = true;
        }
    }

    template <typename PieceFn>
    void EndLine(PieceFn& piece) {
        if (!pending_.empty() || continued_)
            piece(std::string_view(pending_), true);
        pending_.clear();
        continued_ = false;
    }

    // Where the first CR or LF is, else the size. A plain loop: find_first_of looks for every
    // byte in the set of two, and costs as much as the rest of a line's handling together.
    static std::size_t LineEnd(std::string_view bytes) {
        std::size_t end = 0;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        return end;
    }
    // Where a full piece ends: before a UTF-8 lead byte in its last three bytes whose sequence
    // does not fit, else at its end.
    static std::size_t PieceEnd(std::string_view bytes);

    std::size_t bound_;
    std::string pending_;     // the current line's bytes not yet handed on (under bound_)
    bool continued_ = false;  // a piece of the current line has been handed on
};
