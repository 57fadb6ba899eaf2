# s390x Linux, a big-endian host (Debian: g++-s390x-linux-gnu), with the
# tests run under qemu-user (Debian: qemu-user).
set(quarnel_triple s390x-linux-gnu)
set(quarnel_processor s390x)
set(quarnel_emulator qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
