# Library targets in one place: a static library with a namespaced alias.
function(payout_library name)
  add_library(${name} STATIC ${ARGN})
  add_library(payout::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()
