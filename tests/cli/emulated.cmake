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
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/payoutcalc_emulated.sh.in
               ${CMAKE_CURRENT_BINARY_DIR}/payoutcalc_emulated.sh.in @ONLY)
set(launcher ${CMAKE_CURRENT_BINARY_DIR}/payoutcalc-emulated)
file(GENERATE OUTPUT ${launcher} INPUT ${CMAKE_CURRENT_BINARY_DIR}/payoutcalc_emulated.sh.in
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                      WORLD_EXECUTE)

include(ExternalProject)
set(host ${PROJECT_BINARY_DIR}/host-tests)
# The host's own compiler and GoogleTest (Debian's libgtest-dev); no toolchain file.
ExternalProject_Add(
  payoutcalc_host_tests
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${host}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAYOUT_GUI=OFF -DPAYOUT_TESTS=ON
             -DPAYOUT_PAYOUTCALC_UNDER_TEST=${launcher}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${host} --target cli_test batch_test jobs_test market_cli_test
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  EXCLUDE_FROM_ALL OFF)
add_dependencies(payoutcalc_host_tests payoutcalc)

# Every program start pays for the emulator's own start-up.
foreach(test cli/cli_test cli/batch_test cli/jobs_test market/market_cli_test)
  get_filename_component(name ${test} NAME)
  get_filename_component(area ${test} DIRECTORY)
  add_test(NAME ${name} COMMAND ${host}/tests/${test})
  set_tests_properties(${name} PROPERTIES LABELS ${area} TIMEOUT 900)
endforeach()

# Every market method against mpmath at 50 digits, through the emulated payoutcalc's JSON.
add_test(NAME market_reference
         COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/market/market_reference.py ${launcher})
set_tests_properties(market_reference PROPERTIES LABELS market TIMEOUT 600)
