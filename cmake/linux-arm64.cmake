# 64-bit ARM Linux (Debian: g++-aarch64-linux-gnu), with the tests run
# under qemu-user (Debian: qemu-user).
set(quarnel_triple aarch64-linux-gnu)
set(quarnel_processor aarch64)
set(quarnel_emulator qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
