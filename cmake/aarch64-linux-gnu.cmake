# Cross-building for 64-bit Arm Linux on Debian (g++-aarch64-linux-gnu), with the tests run
# under qemu-user (qemu-aarch64) through ctest:
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DPAYOUT_GUI=OFF
# Libraries for the target (GoogleTest, MPFR) come from Debian's arm64 packages installed
# beside this machine's own (multiarch: /usr/lib/aarch64-linux-gnu), which the compiler and
# CMake search by the target's architecture name.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(PAYOUT_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${PAYOUT_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${PAYOUT_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${PAYOUT_CROSS_TRIPLE})

# The cross C library first, then the multiarch folders of the host; programs are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${PAYOUT_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# No binfmt_misc is assumed: ctest starts every target program through qemu, which finds the
# target's dynamic loader and libraries under the cross sysroot (and falls back to the host's
# multiarch folders for the arm64 packages). The cross sysroot's C library goes first on the
# library path too: the multiarch one is another build of it, and a program that mixes it
# with the sysroot's loader hangs in its first pthread_create.
find_program(PAYOUT_QEMU qemu-aarch64)
if(PAYOUT_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PAYOUT_QEMU} -L /usr/${PAYOUT_CROSS_TRIPLE}
      -E LD_LIBRARY_PATH=/usr/${PAYOUT_CROSS_TRIPLE}/lib)
endif()
