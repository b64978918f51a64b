/*
 * Runs a setup from a heap block that the session and the worker thread each hold through a shared
 * pointer. Begin builds the block, points the work at what the block owns and logs the first
 * lines; StartWorker or RunHere then runs the work. Both use the block without testing it, so
 * Begin must come first. Finish keeps the ended block, so the next Begin can take over its job,
 * while LetGo drops it.
 */
#include "setup/setup_session.h"

#include <utility>

#include "base/errors.h"
#include "setup/setup_work.h"

// Everything the worker uses, in one place that both sides hold.
struct SetupSession::Block {
    SetupWork work;
    std::shared_ptr<SetupReport> report;
    OwnedHandle job;
    OwnedHandle log_file;
    // Each Begin makes a new block, so its own flag starts at 0 here; a flag given to
    // UseCancelAndJob is not reset.
    std::atomic<std::uint8_t> cancel{0};
    Worker worker;
};

namespace {

bool RunWorker(SetupWork& work, const SetupSession::Worker& worker) {
    return worker ? worker(work) : SetupWorker(work);
}

}  // namespace

SetupSession::~SetupSession() = default;

void SetupSession::UseCancelAndJob(std::atomic<std::uint8_t>& cancel, HANDLE job) {
    outer_cancel_ = &cancel;
    outer_job_ = job;
}

void SetupSession::Begin(SetupWork work, std::shared_ptr<SetupReport> report, const std::wstring& note) {
    // A run still held here has ended (Finish or LetGo came first); its job is kept for this one
    // unless that run was cancelled, which closed it.
    auto block = std::make_shared<Block>();
    // Moving the handle leaves the old block without a job, so replacing that block at the end of
    // Begin does not close the job the new run uses.
    if (block_ && block_->job && !block_->cancel.load())
        block->job = std::move(block_->job);
    if (!block->job && !outer_job_)
        block->job = CreateSetupJob();
    block->work = std::move(work);
    block->report = std::move(report);
    block->log_file = OpenSetupLog(block->work);
    SetupWork& w = block->work;
    // Set only after the work has been moved in, which would overwrite them. They own nothing: the
    // flag, job, log file and report must outlive the worker.
    w.cancel = outer_cancel_ ? outer_cancel_ : &block->cancel;
    w.job = outer_job_ ? outer_job_ : block->job.Get();
    w.log_file = block->log_file.Valid() ? block->log_file.Get() : nullptr;
    w.report = block->report.get();
    {
        SetupRun header(w);
        LogLine(header, SetupHeaderLine(w));
        if (!note.empty())
            LogLine(header, note);
    }
    block_ = std::move(block);
}

DWORD WINAPI SetupSession::ThreadMain(LPVOID argument) {
    // Takes over the shared pointer StartWorker put on the heap. Deleting it on return gives up
    // the worker's hold, and that frees the block when LetGo has already given up the session's.
    const std::unique_ptr<std::shared_ptr<Block>> held(static_cast<std::shared_ptr<Block>*>(argument));
    Block& block = **held;
    RunWorker(block.work, block.worker);
    return 0;
}

bool SetupSession::StartWorker(std::wstring& error, Worker worker) {
    block_->worker = std::move(worker);
    // The thread needs a shared pointer of its own, since a plain Block pointer would dangle after
    // LetGo. Until release() it is still owned here, so a failed start frees it.
    auto held = std::make_unique<std::shared_ptr<Block>>(block_);
    thread_ = OwnedHandle(CreateThread(nullptr, 0, ThreadMain, held.get(), 0, nullptr));
    if (!thread_) {
        error = SystemErrorText(GetLastError());
        block_->log_file.Reset();
        return false;
    }
    held.release();  // the thread frees it
    return true;
}

bool SetupSession::RunHere(Worker worker) {
    return RunWorker(block_->work, worker);
}

HANDLE SetupSession::job() const {
    return block_ ? block_->work.job : nullptr;
}

bool SetupSession::cancelled() const {
    return block_ && block_->work.cancel->load() != 0;
}

HANDLE SetupSession::log_file() const {
    return block_ ? block_->log_file.Get() : nullptr;
}

void SetupSession::Cancel() {
    if (!block_)
        return;
    block_->work.cancel->exchange(1);
    if (block_->work.job)
        TerminateJobObject(block_->work.job, 1);
}

void SetupSession::Finish() {
    if (thread_) {
        WaitForSingleObject(thread_.Get(), INFINITE);
        thread_.Reset();
    }
    if (!block_)
        return;
    block_->log_file.Reset();
    // The block's job is empty when the owner supplied one, so that job stays open. Clearing
    // work.job keeps job() and a later Cancel from using a closed handle.
    if (block_->work.cancel->load() && block_->job) {
        block_->job.Reset();
        block_->work.job = nullptr;
    }
}

void SetupSession::LetGo() {
    // Closing the handle neither stops the thread nor waits for it.
    thread_.Reset();
    block_.reset();
}
