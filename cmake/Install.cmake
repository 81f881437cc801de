# Installation in the standard places, and the Debian package; on Windows, the installer and the
# portable zip.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/InstallWindows.cmake)
  return()
endif()
include(GNUInstallDirs)

set(PAYOUT_APP_ID net.quorvel.PayoutRate)

# Each program, and its manual page, where its target exists.
set(PAYOUT_MAN_PAGES "")
if(TARGET payoutcalc)
  install(TARGETS payoutcalc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(APPEND PAYOUT_MAN_PAGES payoutcalc.1)
endif()
if(PAYOUT_GUI)
  list(APPEND PAYOUT_MAN_PAGES payout-rate.1)
endif()
# Manual pages carry the project version and are installed compressed, as Debian does.
foreach(page IN LISTS PAYOUT_MAN_PAGES)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page} ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.gz
    COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/man/${page} > ${PROJECT_BINARY_DIR}/man/${page}.gz
    DEPENDS ${PROJECT_BINARY_DIR}/man/${page}
    VERBATIM)
  list(APPEND PAYOUT_MAN_GZ ${PROJECT_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${PAYOUT_MAN_GZ})
install(FILES ${PAYOUT_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(PAYOUT_GUI AND TARGET payout-rate)
  install(TARGETS payout-rate RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/${PAYOUT_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${PAYOUT_APP_ID}.metainfo.xml
                 ${PROJECT_BINARY_DIR}/packaging/${PAYOUT_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/${PAYOUT_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size 16 32 48)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/payout-rate-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${PAYOUT_APP_ID}.png)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/payout-rate.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${PAYOUT_APP_ID}.svg)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME payout-rate)
set(CPACK_PACKAGE_VENDOR Quorvel)
set(CPACK_PACKAGE_CONTACT "Quorvel <payout-rate@quorvel.net>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "payout rate calculator for win/draw/loss odds")
set(CPACK_PACKAGE_DESCRIPTION
    "A small, exact calculator for decimal betting odds on a three-way market: the payout rate\n\
of the win, draw and loss odds, and the odds at a target payout rate. Includes payoutcalc,\n\
the same commands from a terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Libraries from dpkg-shlibdeps; what is loaded at run time, not linked, is named here: the
# X11 platform plugin of Qt and a font that has the Chinese texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(PAYOUT_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei | fonts-noto-cjk")
endif()
include(CPack)
