# payoutcalc.exe under wine. A quick check through ctest's emulator, then the full terminal
# tables: the test programs of tests/cli are built for this machine (they drive the program
# with shells, pipes, /dev/full and closed descriptors, which wine hands on to payoutcalc.exe
# as Windows handles) and run against payoutcalc.exe through a launcher.
add_test(NAME payoutcalc_smoke
         COMMAND ${CMAKE_COMMAND} -DWINE=${PAYOUT_WINE_RUN} -DPROGRAM=$<TARGET_FILE:payoutcalc>
                 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/smoke
                 -P ${PROJECT_SOURCE_DIR}/tests/win32/payoutcalc_smoke.cmake)
set_tests_properties(payoutcalc_smoke PROPERTIES LABELS cli FIXTURES_REQUIRED wine
                     ENVIRONMENT "${PAYOUT_WINE_ENVIRONMENT}")

option(PAYOUT_WINE_CLI_TESTS "Run the terminal tests, built for this machine, against payoutcalc.exe"
       ON)
if(NOT PAYOUT_WINE_CLI_TESTS OR NOT PAYOUT_WINE)
  return()
endif()

include(${CMAKE_CURRENT_SOURCE_DIR}/host_tests.cmake)
payout_host_terminal_tests(${PROJECT_SOURCE_DIR}/tests/win32/payoutcalc_wine.sh.in payoutcalc-wine
  CMAKE_ARGS -DPAYOUT_UNDER_TEST_IS_WINDOWS=ON
  PROPERTIES FIXTURES_REQUIRED wine)
