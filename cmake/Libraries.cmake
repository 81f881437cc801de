# Library targets in one place: a static library with a namespaced alias.
function(payout_library name)
  add_library(${name} STATIC ${ARGN})
  add_library(payout::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# A library of headers alone, with the same alias and include folder.
function(payout_header_library name)
  add_library(${name} INTERFACE)
  add_library(payout::${name} ALIAS ${name})
  target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
endfunction()
