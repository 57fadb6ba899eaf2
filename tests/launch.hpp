// Runs a program as a user's shell would, with its standard streams put
// where the test asks, and waits for it.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

namespace quarnel::testing {

// Where each standard stream of the program goes.
enum class Stream {
    file,        // the file the test names (the null device for the input)
    to_stdout,   // the same place as standard output (standard error only)
    closed,      // not open at all, as a daemon may leave it (POSIX only)
    broken_pipe, // a pipe that nobody reads, output streams only (POSIX only)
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

#ifdef _WIN32

// The program's exit status, or -1 when it could not be started.
inline int launch(const Launch& l)
{
    const auto widen = [](const std::string& s) {
        return std::filesystem::path{std::u8string{s.begin(), s.end()}}.wstring();
    };
    // As the C runtime splits a command line: backslashes count only before
    // a quote, so they are doubled there.
    const auto quote = [](const std::wstring& arg) {
        std::wstring q = L"\"";
        std::size_t slashes = 0;
        for (const wchar_t c : arg) {
            if (c == L'\\') {
                ++slashes;
                continue;
            }
            q.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
            slashes = 0;
            q += c;
        }
        q.append(2 * slashes, L'\\');
        return q + L"\"";
    };
    std::wstring program = l.program.wstring();
    for (wchar_t& c : program)
        if (c == L'/')
            c = L'\\';
    std::wstring command = quote(program);
    for (const std::string& a : l.args)
        command += L" " + quote(widen(a));

    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const auto create = [&](const std::filesystem::path& file, bool output) {
        return CreateFileW(file.c_str(), output ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherited, output ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    const HANDLE in = create(L"NUL", false);
    const HANDLE out = create(l.out_file, true);
    const HANDLE err = l.err == Stream::to_stdout ? out : create(l.err_file, true);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, l.cwd.c_str(),
                                        &startup, &process) != 0;
    for (const HANDLE h : {in, out, err != out ? err : INVALID_HANDLE_VALUE})
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    if (!started)
        return -1;
    DWORD code = 0;
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return static_cast<int>(code);
}

#else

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
        if (!place(l.in, 0, "/dev/null", O_RDONLY) || !place(l.out, 1, l.out_file, O_WRONLY | O_CREAT | O_TRUNC) ||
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

#endif

} // namespace quarnel::testing
