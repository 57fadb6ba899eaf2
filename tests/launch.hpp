// Runs a program as a user's shell would, with its standard streams put
// where the test asks, and waits for it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quarnel::testing {

// Where each standard stream of the program goes.
enum class Stream {
    file,        // the file the test names (the null device for the input)
    closed,      // not open at all, as a daemon may leave it
    broken_pipe, // a pipe that nobody reads (output streams only)
    to_stdout,   // the same place as standard output (standard error only)
};

struct Launch {
    std::filesystem::path program;
    std::vector<std::string> args;
    std::filesystem::path cwd;
    std::filesystem::path out_file;
    std::filesystem::path err_file;
    Stream in = Stream::file;
    Stream out = Stream::file;
    Stream err = Stream::file;
};

// The program's exit status, or -1 when it did not exit normally (a signal).
inline int launch(const Launch& l)
{
    std::vector<char*> argv{const_cast<char*>(l.program.c_str())};
    for (const std::string& a : l.args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // A pipe whose read end is closed before the program starts: every
    // write to it fails, as when a reader has gone.
    int pipe_ends[2] = {-1, -1};
    if (pipe(pipe_ends) != 0)
        return -1;
    close(pipe_ends[0]);

    const pid_t pid = fork();
    if (pid == 0) {
        // Streams are put in place while 0, 1 and 2 are all still open, so
        // that no file opened here takes the number of one to be closed.
        const auto place = [&](Stream s, int fd, const std::filesystem::path& file, int flags) {
            int from = -1;
            switch (s) {
            case Stream::closed:
                return true;
            case Stream::broken_pipe:
                from = pipe_ends[1];
                break;
            case Stream::to_stdout:
                from = 1;
                break;
            case Stream::file:
                from = open(file.c_str(), flags | O_CLOEXEC, 0644);
                break;
            }
            return from >= 0 && dup2(from, fd) == fd;
        };
        const auto close_if = [](Stream s, int fd) { return s != Stream::closed || close(fd) == 0; };
        // The test's own handling of SIGPIPE must not pass on to the program.
        signal(SIGPIPE, SIG_DFL);
        if (!place(l.in, 0, "/dev/null", O_RDONLY) ||
            !place(l.out, 1, l.out_file, O_WRONLY | O_CREAT | O_TRUNC) ||
            !place(l.err, 2, l.err_file, O_WRONLY | O_CREAT | O_TRUNC) || close(pipe_ends[1]) != 0 ||
            !close_if(l.in, 0) || !close_if(l.out, 1) || !close_if(l.err, 2) || chdir(l.cwd.c_str()) != 0)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipe_ends[1]);
    int wstatus = 0;
    if (pid < 0 || waitpid(pid, &wstatus, 0) != pid || !WIFEXITED(wstatus))
        return -1;
    return WEXITSTATUS(wstatus);
}

} // namespace quarnel::testing
