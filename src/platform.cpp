#include "platform.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quarnel {

void prepare_process()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // The lowest free descriptor is this one, as every lower one is open.
            if (open("/dev/null", O_RDWR) == -1)
                break;
        }
    }
    signal(SIGPIPE, SIG_IGN);
}

bool is_same_file(std::FILE* opened, const std::filesystem::path& name)
{
    struct stat a {};
    struct stat b {};
    if (fstat(fileno(opened), &a) != 0 || stat(name.c_str(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace quarnel
