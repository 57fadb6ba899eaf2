// GoogleTest looks up an address only to stream results to a socket
// (--gtest_stream_result_to), which these tests never do; glibc's lookup
// needs its shared libraries at run time, which a static link warns of. So
// the statically linked test programs get this one, which finds nothing.
#include <netdb.h>

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the linker's --wrap gives
extern "C" int __wrap_getaddrinfo(const char* /*node*/, const char* /*service*/, const addrinfo* /*hints*/,
                                  addrinfo** result)
{
    *result = nullptr;
    return EAI_FAIL;
}
