/*
 * Builds the SetupWork that the worker tests run on and gives back the log and exit codes. A test
 * fills the setup and the other members first; Work() takes them as they are at that moment, so a
 * later change needs another call. The cancel flag, the report and the job stay with the fixture
 * and are only lent, so it must outlive the work. Run() executes the worker on the calling thread,
 * and LogFile() then reads the result from disk.
 */
#include "setup_fixture.h"

#include "setup/command_runner.h"

SetupTest::SetupTest() : environment(CurrentEnvironment()), job(CreateJobObjectW(nullptr, nullptr)) {
    setup.present = true;
    setup.game_label = L"Your copy of the game";
    setup.log = L"setup.log";
}

// Use the returned reference before the next AddStep, since the list may move its elements as it
// grows.
SetupStep& SetupTest::AddStep(const std::wstring& label, const std::wstring& command, double weight) {
    SetupStep step;
    step.label = label;
    step.command = command;
    step.weight = weight;
    setup.steps.push_back(step);
    return setup.steps.back();
}

SetupCheck& SetupTest::AddCheck(const std::wstring& label) {
    SetupCheck check;
    check.label = label;
    setup.checks.push_back(check);
    return setup.checks.back();
}

SetupWork SetupTest::Work() {
    SetupWork work;
    work.setup = setup;
    work.title = L"Test Game";
    work.places.root = folder.path();
    work.places.exe_dir = folder.path();
    work.places.documents = folder.PathOf(L"Documents");
    work.places.game_dir = folder.PathOf(setup.game_dir);
    work.log_path = folder.PathOf(L"setup.log");
    work.source = source;
    work.redo_all = redo_all;
    work.environment = environment;
    work.cancel = &cancel;
    work.job = job.Get();
    // This is a copy of the raw handle and is only useful while the log is open, that is, inside
    // Run().
    work.log_file = log_file_.Get();
    work.report = &report;
    work.clock = clock;
    return work;
}

bool SetupTest::Run() {
    // The log has to be open before Work() copies its handle; the other way round the worker would
    // get none.
    log_file_ = OwnedHandle(CreateFileW(folder.PathOf(L"setup.log").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                        nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    SetupWork work = Work();
    const bool ok = SetupWorker(work);
    log_file_.Reset();
    return ok;
}

std::string SetupTest::LogFile() const {
    std::string bytes;
    // Sharing write access lets the log be read even while another handle still has it open for
    // writing.
    HANDLE file = CreateFileW(folder.PathOf(L"setup.log").c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<no setup.log>";
    OwnedHandle owner(file);
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    return bytes;
}

std::int32_t SetupTest::Command(const std::wstring& command, const std::wstring& success, bool* found,
                                bool quiet, std::wstring* capture) {
    SetupWork work = Work();
    SetupRun run(work);
    return RunCommand(run, command, folder.path(), success, found, quiet, capture);
}

std::wstring WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    OwnedHandle owner(file);
    DWORD written = 0;
    if (file != INVALID_HANDLE_VALUE)
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    return path;
}
