// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/termination.h"

#include <csignal>
#include <cstdlib>

namespace pm::cli {

namespace {

volatile std::sig_atomic_t g_signal = 0;

extern "C" void noteTermination(int signal)
{
    g_signal = signal;
}

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

} // namespace

void catchTermination()
{
    struct sigaction action {};
    action.sa_handler = noteTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // system calls in progress go on; the Run looks at the flag
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
}

bool terminationRequested()
{
    return g_signal != 0;
}

void endByTermination()
{
    const int s = g_signal;
    std::signal(s, SIG_DFL);
    std::raise(s);
    std::_Exit(128 + s); // not reached: the default action of these signals ends the process
}

} // namespace pm::cli
