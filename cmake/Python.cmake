# One Python for every test that runs a script: Debian's own interpreter, which holds the AT-SPI
# bindings and mpmath from Debian's packages, whatever python3 comes first on PATH; else the
# first python3 on PATH.
#
# A test runs its script as
#   ${PAYOUT_PYTHON_RUN} [MODULE=DEBIAN_PACKAGE ...] -- SCRIPT [ARGS ...]
# which first checks that the interpreter has each module the script imports beyond the
# standard library: a missing one fails the test at once with a message naming its package,
# rather than with an ImportError or a skip halfway through.
find_program(PAYOUT_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT PAYOUT_PYTHON)
  find_program(PAYOUT_PYTHON NAMES python3)
endif()
if(PAYOUT_PYTHON)
  set(PAYOUT_PYTHON_RUN ${PAYOUT_PYTHON} ${PROJECT_SOURCE_DIR}/tests/support/python_test.py)
else()
  message(STATUS "python3 not found: the tests that run Python scripts are left out")
endif()
