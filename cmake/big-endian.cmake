# s390x Linux, a big-endian host (Debian: g++-s390x-linux-gnu), with the
# tests run under qemu-user (Debian: qemu-user). Linked statically, so that
# qemu needs no s390x libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
find_program(QUARNEL_QEMU qemu-s390x)
if(QUARNEL_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUARNEL_QEMU})
endif()
