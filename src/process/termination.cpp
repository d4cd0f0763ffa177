// SPDX-License-Identifier: GPL-3.0-or-later
#include "process/termination.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace pm {

namespace {

volatile std::sig_atomic_t g_signal = 0;
int g_pipe[2] = {-1, -1}; // written only before the handler is installed

extern "C" void noteTermination(int signal)
{
    const int saved = errno;
    g_signal = signal;
    if (g_pipe[1] >= 0) {
        const char byte = 1;
        // A full pipe already wakes the reader: a byte that does not fit is not needed.
        [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    }
    errno = saved;
}

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

} // namespace

void catchTermination()
{
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_pipe[0] = g_pipe[1] = -1; // the flag alone still works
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

int terminationDescriptor()
{
    return g_pipe[0];
}

void drainTermination()
{
    if (g_pipe[0] < 0)
        return;
    char bytes[64];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

void endByTermination()
{
    const int s = g_signal;
    std::signal(s, SIG_DFL);
    std::raise(s);
    std::_Exit(128 + s); // not reached: the default action of these signals ends the process
}

} // namespace pm
