#pragma once
// Peak private bytes while a piece of work runs, for the benchmarks that report memory.

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <thread>

// Private bytes now: PrivateUsage (under Wine, which fills only PagefileUsage, that one).
inline double PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof(counters));
    return static_cast<double>(std::max<SIZE_T>(counters.PrivateUsage, counters.PagefileUsage));
}

// The highest private bytes seen (sampled every millisecond) while `step` runs, above what was
// held when it began; `kept` is what is held above that when the step calls the function it is
// given (it calls it with its results still alive).
struct PeakMemory {
    double peak = 0;
    double kept = 0;
};
template <typename Step>
PeakMemory MeasureMemory(Step step) {
    const double before = PrivateBytes();
    std::atomic<bool> done{false};
    double highest = before;
    std::thread sampler([&] {
        while (!done.load()) {
            highest = std::max(highest, PrivateBytes());
            Sleep(1);
        }
    });
    PeakMemory memory;
    step([&] { memory.kept = PrivateBytes() - before; });
    done = true;
    sampler.join();
    memory.peak = std::max(highest, PrivateBytes()) - before;
    return memory;
}
