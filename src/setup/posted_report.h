#pragma once
// The report of a run that a window shows: every call becomes a message posted to the window
// (Ask is sent, and waits for the answer).
//
// Posting never floods the window's queue and never loses anything. Log lines are gathered on
// the worker's side and posted as one piece once the window has taken the previous piece
// (the window calls LogPieceTaken when it has). A post the system refuses (a full queue) is
// kept, in order, and tried again at the next call or Pump; Done waits until everything before
// it, and then Done itself, has been accepted. Only when the window no longer exists is what
// is left dropped.

#include "base/handles_win.h"
#include "setup/report.h"

#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <string>

// The messages the window takes the reports as. Texts of log, status and done travel as a
// heap std::wstring (new) in lParam, which the window deletes.
struct ReportMessages {
    UINT log = 0;       // lParam: text ending in CR LF
    UINT status = 0;    // lParam: text
    UINT step = 0;      // wParam: row, lParam: StepState
    UINT ask = 0;       // sent; lParam: the question (the sender's), result IDYES or IDNO
    UINT done = 0;      // wParam: nonzero on success, lParam: the message
    UINT progress = 0;  // wParam: position 0..1000
};

// PostMessageW, unless a test gives one that refuses.
using MessagePoster = std::function<bool(HWND, UINT, WPARAM, LPARAM)>;

class PostedReport : public SetupReport {
public:
    PostedReport(HWND window, ReportMessages messages, MessagePoster poster = {});
    ~PostedReport() override;
    PostedReport(const PostedReport&) = delete;
    PostedReport& operator=(const PostedReport&) = delete;

    void Log(const std::wstring& text) override;
    void Status(const std::wstring& text) override;
    void Step(std::size_t row, StepState state) override;
    void Progress(std::int32_t position) override;
    bool Ask(const std::wstring& question) override;
    void Done(bool success, const std::wstring& message) override;
    void Pump() override;

    // Called on the window's thread each time it has taken a log piece.
    void LogPieceTaken();
    // The window is going away without waiting for the run's messages (any thread): from now
    // on nothing more is posted, questions are answered No and Done returns at once.
    void Abandon();
    bool abandoned() const { return abandoned_.load(); }

    // The largest log piece, in characters: bigger stretches of log go as several pieces. The
    // log view takes a piece for well under a microsecond a line, so a piece may be large, and
    // all that was gathered while the previous one was out goes at once: a chatty run's end
    // never waits out a backlog of small pieces, one round trip with the window each. Far
    // below the view's bound of 4,000,000 characters, so no piece swamps it.
    static constexpr std::size_t kPieceLimit = 1u << 20;

private:
    struct Item {
        UINT message = 0;
        WPARAM wparam = 0;
        LPARAM lparam = 0;  // when the item carries no text
        bool has_text = false;
        std::wstring text;
    };
    bool Post(const Item& item);
    // Posts from the front of the outbox, in order, until one must wait; true when it is empty.
    bool Flush();
    void Add(Item item);
    // Flushes until the outbox is empty (or the window is gone).
    void Drain();

    HWND window_;
    ReportMessages messages_;
    MessagePoster poster_;
    std::deque<Item> outbox_;  // worker thread only
    std::atomic<bool> piece_out_{false};
    std::atomic<bool> abandoned_{false};  // a log piece is posted and not yet taken
    OwnedHandle taken_;                   // event: the window took a piece
};
