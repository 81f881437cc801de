# payoutcalc built for another processor (aarch64) and run under the cross-compiling emulator
# (qemu-user). The terminal tables' test programs start the program as a child, and no
# emulated program can start another without binfmt_misc, which CI machines need not have: as
# for Windows, the test programs are built for this machine and run against the cross-built
# payoutcalc through a launcher.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(STATUS "no emulator for ${CMAKE_SYSTEM_PROCESSOR}: the terminal tests are left out")
  return()
endif()

set(PAYOUT_EMULATOR_WORDS "")
foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
  string(APPEND PAYOUT_EMULATOR_WORDS "'${word}' ")
endforeach()
string(STRIP "${PAYOUT_EMULATOR_WORDS}" PAYOUT_EMULATOR_WORDS)
include(${CMAKE_CURRENT_SOURCE_DIR}/host_tests.cmake)
payout_host_terminal_tests(${CMAKE_CURRENT_SOURCE_DIR}/payoutcalc_emulated.sh.in
                           payoutcalc-emulated)
