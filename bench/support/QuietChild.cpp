/*
 * Starts a program directly with posix_spawn, its output redirected by file actions, then blocks
 * until that child ends and turns its wait status into one int.
 */
#include "QuietChild.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace fenrik::bench {

int runQuietChild(const std::string &program, std::vector<std::string> arguments,
                  bool discardErrors)
{
    arguments.insert(arguments.begin(), program);
    // These pointers lead into the strings of arguments, so that vector must stay unchanged until
    // the spawn.
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    // The null pointer marks the end of the list for posix_spawn.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (discardErrors)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: pid holds a child only after a successful spawn, and status is filled
    // only by a successful wait.
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace fenrik::bench
