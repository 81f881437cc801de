# Cross-building the Windows programs on Debian with mingw-w64 (g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The tests run under wine through ctest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PAYOUT_MINGW_PREFIX x86_64-w64-mingw32)
# The posix flavour: the thread model GoogleTest and std::thread need.
set(CMAKE_C_COMPILER ${PAYOUT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PAYOUT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PAYOUT_MINGW_PREFIX}-windres)
# Resource scripts are UTF-8, like the sources.
set(CMAKE_RC_FLAGS_INIT "-c 65001")

set(CMAKE_FIND_ROOT_PATH /usr/${PAYOUT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained programs: the C++ run time, libgcc and winpthread linked in, so that only
# system DLLs are imported and a program runs copied alone into an empty folder.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(PAYOUT_WINE wine)
if(PAYOUT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PAYOUT_WINE})
endif()
