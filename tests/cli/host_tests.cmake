# The terminal tables against a payoutcalc built for another system (Windows under wine, another
# processor under its emulator). Their test programs start the program as a child, with shells,
# pipes, /dev/full and closed descriptors, which neither wine nor an emulated program without
# binfmt_misc can do for them: so they are built for this machine, with its own compiler and
# GoogleTest and no toolchain file, and run the other payoutcalc through a launcher.
#   payout_host_terminal_tests(TEMPLATE LAUNCHER_NAME [CMAKE_ARGS ...] [PROPERTIES ...])
# TEMPLATE is the launcher script's template (configured with @ONLY, then generated with the
# program's path); PROPERTIES are more test properties for every test.
function(payout_host_terminal_tests template name)
  cmake_parse_arguments(arg "" "" "CMAKE_ARGS;PROPERTIES" ${ARGN})
  get_filename_component(template_name ${template} NAME)
  configure_file(${template} ${CMAKE_CURRENT_BINARY_DIR}/${template_name} @ONLY)
  set(launcher ${CMAKE_CURRENT_BINARY_DIR}/${name})
  file(GENERATE OUTPUT ${launcher} INPUT ${CMAKE_CURRENT_BINARY_DIR}/${template_name}
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                        WORLD_EXECUTE)

  include(ExternalProject)
  set(host ${PROJECT_BINARY_DIR}/host-tests)
  ExternalProject_Add(
    payoutcalc_host_tests
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${host}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAYOUT_GUI=OFF -DPAYOUT_TESTS=ON
               -DPAYOUT_PAYOUTCALC_UNDER_TEST=${launcher} -DPAYOUT_EXTENDED=${PAYOUT_EXTENDED}
               ${arg_CMAKE_ARGS}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${host} --target cli_test batch_test jobs_test
                  market_cli_test
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    EXCLUDE_FROM_ALL OFF)
  add_dependencies(payoutcalc_host_tests payoutcalc)

  # Every program start pays for wine's or the emulator's own start-up.
  foreach(test cli/cli_test cli/batch_test cli/jobs_test market/market_cli_test)
    get_filename_component(test_name ${test} NAME)
    get_filename_component(area ${test} DIRECTORY)
    add_test(NAME ${test_name} COMMAND ${host}/tests/${test})
    set_tests_properties(${test_name} PROPERTIES LABELS ${area} TIMEOUT 900 ${arg_PROPERTIES})
  endforeach()

  # Every market method against mpmath at 50 digits, through the other payoutcalc's JSON.
  add_test(NAME market_reference
           COMMAND ${PAYOUT_PYTHON_RUN} mpmath=python3-mpmath --
                   ${PROJECT_SOURCE_DIR}/tests/market/market_reference.py ${launcher})
  set_tests_properties(market_reference PROPERTIES LABELS market TIMEOUT 600 ${arg_PROPERTIES})
endfunction()
