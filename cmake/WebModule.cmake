# WebAssembly modules for the browser, built with emscripten: C++ exceptions (the commands
# report their errors with them) as WebAssembly's own, which cost nothing until one is thrown, a runtime that stays after main() returns (the page goes on
# handling events), a loader for the browser only, and embind for the calls between C++ and
# the page.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# payout_web_module(TARGET [EXPORT_NAME NAME])
# TARGET.js and TARGET.wasm for the site. With EXPORT_NAME the loader is a factory function of
# that name that returns a promise of the module (for pages that load it on demand); without,
# the module runs its main() as soon as it is loaded.
function(payout_web_module target)
  cmake_parse_arguments(arg "" "EXPORT_NAME" "" ${ARGN})
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -lembind -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sALLOW_MEMORY_GROWTH=1
    -sFILESYSTEM=0 -sINCOMING_MODULE_JS_API=[print,printErr,onRuntimeInitialized,locateFile])
  if(arg_EXPORT_NAME)
    target_link_options(${target} PRIVATE -sMODULARIZE=1 -sEXPORT_NAME=${arg_EXPORT_NAME})
  endif()
endfunction()
