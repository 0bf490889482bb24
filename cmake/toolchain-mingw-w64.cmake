# Cross build for 64-bit Windows with Debian's mingw-w64 compilers (g++-mingw-w64-x86-64-posix:
# the posix thread model, so std::thread and std::mutex work). Used by the "windows" preset:
#
#   cmake --preset windows && cmake --build --preset windows
#   tests/windows/run            # the same, then the tests under Wine on a virtual X display
#
# The programs link the compiler's runtime statically, so each .exe runs on its own, under Wine
# or on Windows, with no DLL from this machine beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VARNLO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VARNLO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VARNLO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VARNLO_MINGW_TRIPLE}-windres)

# Libraries and headers come from the Windows sysroot only, never from this machine's /usr: a
# host header or library in a Windows build is always a mistake. Programs (the compilers' tools)
# come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VARNLO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest runs the test programs through Wine.
find_program(VARNLO_WINE wine)
if(VARNLO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VARNLO_WINE})
endif()
