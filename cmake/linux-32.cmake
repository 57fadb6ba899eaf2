# 32-bit x86 Linux (Debian: g++-i686-linux-gnu); the programs run natively.
set(quarnel_triple i686-linux-gnu)
set(quarnel_processor i686)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
