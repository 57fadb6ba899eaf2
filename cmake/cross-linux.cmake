# A Linux cross build with Debian's cross compilers for the triple
# `quarnel_triple` and the processor `quarnel_processor`, which the
# toolchain files set before they include this, with `quarnel_emulator`
# where the programs need one to run here (the tests start them through
# it). The programs are linked statically, so that they run here without
# the target's shared libraries: as static-pie where the target's C library
# provides for it (rcrt1.o), so that address randomisation stays, else
# (s390x) as a fixed-address static program.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${quarnel_processor})
set(CMAKE_C_COMPILER ${quarnel_triple}-gcc)
set(CMAKE_CXX_COMPILER ${quarnel_triple}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${quarnel_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(EXISTS /usr/${quarnel_triple}/lib/rcrt1.o)
  set(CMAKE_EXE_LINKER_FLAGS_INIT -static-pie)
else()
  set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
endif()
if(quarnel_emulator)
  find_program(QUARNEL_QEMU ${quarnel_emulator})
  if(QUARNEL_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QUARNEL_QEMU})
  endif()
endif()
