#!/bin/sh
# wine, with the process's addresses laid out the same at every start where the system lets a
# process ask for that. With randomized placement wine's loader now and then finds the place
# it needs for the shared user data taken ("failed to map the shared user data") and ends with
# status 1 before the program has run: one start in a few hundred on a loaded machine, which a
# suite of thousands of starts meets.
#   wine.sh PROGRAM.exe ARGS...
if setarch -R true 2>/dev/null; then
  exec setarch -R wine "$@"
fi
exec wine "$@"
