# The web site: the pages and scripts of web/, the two WebAssembly modules, the icons, and the
# service worker with the list of every file it caches, assembled into site/ in the build tree.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(PAYOUT_SITE_DIR ${PROJECT_BINARY_DIR}/site)
file(GLOB site_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
set(icons ${PROJECT_SOURCE_DIR}/assets/icons)
set(site_icons ${icons}/payout-rate.svg ${icons}/payout-rate-192.png ${icons}/payout-rate-512.png
               ${icons}/payout-rate-32.png ${icons}/payout-rate-maskable-512.png)
set(site_modules)
foreach(module IN ITEMS payout-rate payout-market)
  if(TARGET ${module})
    list(APPEND site_modules $<TARGET_FILE_DIR:${module}>/${module}.js
         $<TARGET_FILE_DIR:${module}>/${module}.wasm)
    list(APPEND site_targets ${module})
  endif()
endforeach()
# The calculator page's controls, written by the window's start-up under node.
set(page_controls)
if(TARGET payout-rate-page)
  if(NOT NODE_JS)
    find_program(NODE_JS node REQUIRED)
  endif()
  set(page_controls --controls ${NODE_JS} $<TARGET_FILE:payout-rate-page>)
  list(APPEND site_targets payout-rate-page)
endif()
set(stamp ${PROJECT_BINARY_DIR}/site.stamp)
add_custom_command(
  OUTPUT ${stamp}
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/assemble_site.py ${page_controls}
          ${PAYOUT_SITE_DIR} ${site_sources} ${site_icons} ${site_modules}
  COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/assemble_site.py ${site_sources} ${site_icons} ${site_targets}
  VERBATIM)
add_custom_target(site ALL DEPENDS ${stamp})
