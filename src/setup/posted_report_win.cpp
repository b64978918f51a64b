/*
 * Carries the worker's reports to a window through an outbox whose items are posted strictly in
 * order. Reporting calls queue an item, or merge it into the last one waiting, and then try to
 * flush. An atomic flag keeps one log piece under way at a time, and an auto-reset event wakes a
 * worker waiting in Drain. The outbox has no lock, so only LogPieceTaken and Abandon may be called
 * from other threads.
 */
#include "setup/posted_report.h"

#include <memory>

namespace {

// A full queue gives no signal when it has room again, so Drain retries at this interval.
constexpr DWORD kRetryMs = 10;

}  // namespace

PostedReport::PostedReport(HWND window, ReportMessages messages, MessagePoster poster)
    : window_(window),
      messages_(messages),
      poster_(std::move(poster)),
      taken_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

PostedReport::~PostedReport() = default;

// Posts a copy of the text: when the post is refused the copy is freed and the item stays whole
// for the next try.
bool PostedReport::Post(const Item& item) {
    std::unique_ptr<std::wstring> text;
    LPARAM lparam = item.lparam;
    if (item.has_text) {
        text = std::make_unique<std::wstring>(item.text);
        lparam = reinterpret_cast<LPARAM>(text.get());
    }
    const bool posted = poster_ ? poster_(window_, item.message, item.wparam, lparam)
                                : PostMessageW(window_, item.message, item.wparam, lparam) != 0;
    if (posted)
        text.release();  // the window owns it now
    return posted;
}

bool PostedReport::Flush() {
    if (abandoned_.load())
        outbox_.clear();
    while (!outbox_.empty()) {
        const Item& item = outbox_.front();
        const bool log = item.message == messages_.log;
        // A waiting log piece holds back everything behind it too: with log A out, then log B and
        // a status queued, the status goes after B.
        if (log && piece_out_.load())
            return false;
        if (log)
            piece_out_.store(true);  // before the post: the window may take it at once
        if (!Post(item)) {
            if (log)
                piece_out_.store(false);
            if (!IsWindow(window_))
                outbox_.clear();  // nobody left to tell
            return outbox_.empty();
        }
        outbox_.pop_front();
    }
    return true;
}

void PostedReport::Add(Item item) {
    outbox_.push_back(std::move(item));
    Flush();
}

void PostedReport::Log(const std::wstring& text) {
    if (!outbox_.empty()) {
        Item& last = outbox_.back();
        // Items in the outbox are not posted yet, so their text can still grow. Merging into the
        // last one alone keeps log text from overtaking a status or step.
        if (last.message == messages_.log && last.text.size() + text.size() <= kPieceLimit) {
            last.text += text;
            Flush();
            return;
        }
    }
    Item item;
    item.message = messages_.log;
    item.has_text = true;
    item.text = text;
    Add(std::move(item));
}

void PostedReport::Status(const std::wstring& text) {
    Item item;
    item.message = messages_.status;
    item.has_text = true;
    item.text = text;
    Add(std::move(item));
}

void PostedReport::Step(std::size_t row, StepState state) {
    Item item;
    item.message = messages_.step;
    item.wparam = row;
    item.lparam = static_cast<LPARAM>(state);
    Add(std::move(item));
}

void PostedReport::Progress(std::int32_t position) {
    // A position still waiting to go out is only replaced: the bar shows the latest one.
    if (!outbox_.empty() && outbox_.back().message == messages_.progress) {
        outbox_.back().wparam = static_cast<WPARAM>(static_cast<INT_PTR>(position));
        Flush();
        return;
    }
    Item item;
    item.message = messages_.progress;
    item.wparam = static_cast<WPARAM>(static_cast<INT_PTR>(position));
    Add(std::move(item));
}

void PostedReport::Drain() {
    // The window waits for the worker only once it has the last message, Done, so it keeps
    // taking pieces while this waits.
    while (!Flush()) {
        if (!IsWindow(window_)) {
            outbox_.clear();
            return;
        }
        // A signal left over from an earlier piece costs just one more turn of the loop.
        WaitForSingleObject(taken_.Get(), kRetryMs);
    }
}

bool PostedReport::Ask(const std::wstring& question) {
    Drain();  // the log shows what led to the question before it is asked
    if (abandoned_.load())
        return false;
    // Sending blocks until the window answers, so the pointer into the question stays valid. A
    // window that is gone gives 0, which counts as No.
    return SendMessageW(window_, messages_.ask, 0, reinterpret_cast<LPARAM>(question.c_str())) == IDYES;
}

void PostedReport::Done(bool success, const std::wstring& message) {
    Item item;
    item.message = messages_.done;
    item.wparam = success ? 1 : 0;
    item.has_text = true;
    item.text = message;
    outbox_.push_back(std::move(item));
    Drain();
}

void PostedReport::Pump() {
    Flush();
}

void PostedReport::Abandon() {
    // Stored before the event is set, so a worker woken in Drain finds the flag and empties the
    // outbox.
    abandoned_.store(true);
    SetEvent(taken_.Get());
}

void PostedReport::LogPieceTaken() {
    piece_out_.store(false);
    SetEvent(taken_.Get());
}
