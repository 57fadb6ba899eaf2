# s390x Linux, a big-endian host (Debian: g++-s390x-linux-gnu), with the
# tests run under qemu-user (Debian: qemu-user).
set(quarnel_triple s390x-linux-gnu)
set(quarnel_processor s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
find_program(QUARNEL_QEMU qemu-s390x)
if(QUARNEL_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUARNEL_QEMU})
endif()
