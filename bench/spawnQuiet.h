// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starting a program from a benchmark and waiting for it: its standard output on /dev/null, its
// exit status and its peak resident memory as wait4 reports it.

#include <QByteArray>

#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

struct Spawned {
    int status = -1;    // its exit status; -1 when it did not exit
    long maxRssKiB = 0; // its peak resident memory
};

// Runs `args` (the program first, looked up on PATH) to its end; nothing when it cannot start.
inline std::optional<Spawned> spawnQuiet(const std::vector<QByteArray> &args)
{
    std::vector<QByteArray> storage = args;
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return std::nullopt;
    Spawned r;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    r.maxRssKiB = usage.ru_maxrss;
    return r;
}
