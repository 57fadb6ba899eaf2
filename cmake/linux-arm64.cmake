# 64-bit ARM Linux (Debian: g++-aarch64-linux-gnu), with the tests run
# under qemu-user (Debian: qemu-user).
set(quarnel_triple aarch64-linux-gnu)
set(quarnel_processor aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
find_program(QUARNEL_QEMU qemu-aarch64)
if(QUARNEL_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUARNEL_QEMU})
endif()
