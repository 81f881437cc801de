# payoutcalc.exe under wine. A quick check through ctest's emulator, then the full terminal
# tables: the test programs of tests/cli are built for this machine (they drive the program
# with shells, pipes, /dev/full and closed descriptors, which wine hands on to payoutcalc.exe
# as Windows handles) and run against payoutcalc.exe through a launcher.
add_test(NAME payoutcalc_smoke
         COMMAND ${CMAKE_COMMAND} -DWINE=${PAYOUT_WINE} -DPROGRAM=$<TARGET_FILE:payoutcalc>
                 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/smoke
                 -P ${PROJECT_SOURCE_DIR}/tests/win32/payoutcalc_smoke.cmake)
set_tests_properties(payoutcalc_smoke PROPERTIES LABELS cli FIXTURES_REQUIRED wine
                     ENVIRONMENT "${PAYOUT_WINE_ENVIRONMENT}")

option(PAYOUT_WINE_CLI_TESTS "Run the terminal tests, built for this machine, against payoutcalc.exe"
       ON)
if(NOT PAYOUT_WINE_CLI_TESTS OR NOT PAYOUT_WINE)
  return()
endif()

configure_file(${PROJECT_SOURCE_DIR}/tests/win32/payoutcalc_wine.sh.in
               ${CMAKE_CURRENT_BINARY_DIR}/payoutcalc_wine.sh.in @ONLY)
set(launcher ${CMAKE_CURRENT_BINARY_DIR}/payoutcalc-wine)
file(GENERATE OUTPUT ${launcher} INPUT ${CMAKE_CURRENT_BINARY_DIR}/payoutcalc_wine.sh.in
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                      WORLD_EXECUTE)

include(ExternalProject)
set(host ${PROJECT_BINARY_DIR}/host-tests)
# The host's own compiler and GoogleTest (Debian's libgtest-dev); no window, no toolchain file.
ExternalProject_Add(
  payoutcalc_host_tests
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${host}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAYOUT_GUI=OFF -DPAYOUT_TESTS=ON
             -DPAYOUT_PAYOUTCALC_UNDER_TEST=${launcher} -DPAYOUT_UNDER_TEST_IS_WINDOWS=ON
             -DPAYOUT_EXTENDED=${PAYOUT_EXTENDED}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${host} --target cli_test batch_test jobs_test market_cli_test
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  EXCLUDE_FROM_ALL OFF)
add_dependencies(payoutcalc_host_tests payoutcalc)

foreach(test cli/cli_test cli/batch_test cli/jobs_test market/market_cli_test)
  get_filename_component(name ${test} NAME)
  get_filename_component(area ${test} DIRECTORY)
  add_test(NAME ${name} COMMAND ${host}/tests/${test})
  set_tests_properties(${name} PROPERTIES LABELS ${area} FIXTURES_REQUIRED wine TIMEOUT 900)
endforeach()

# Every market method against mpmath at 50 digits, through payoutcalc.exe's JSON.
add_test(NAME market_reference
         COMMAND ${PAYOUT_PYTHON_RUN} mpmath=python3-mpmath --
                 ${PROJECT_SOURCE_DIR}/tests/market/market_reference.py ${launcher})
set_tests_properties(market_reference PROPERTIES LABELS market FIXTURES_REQUIRED wine TIMEOUT 600)
