# Cross-builds for 64-bit Windows with Debian's MinGW-w64. The posix flavour
# of the compiler: the win32 one has no std::thread. Tests run under wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(PANELCAST_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT PANELCAST_WINE)
  find_program(PANELCAST_WINE NAMES wine64 wine)
endif()
if(PANELCAST_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PANELCAST_WINE})
endif()
# The C and C++ runtimes go into each program, so nothing needs copying
# beside the .exe files for Wine or a Windows machine to run them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
