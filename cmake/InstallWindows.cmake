# Windows: the programs and the licence in one folder, as the installer (NSIS) and the portable
# zip lay them out. Each program comes along where its target exists; without the window there
# is no installer to make, only the zip.
if(TARGET payout-rate)
  install(TARGETS payout-rate RUNTIME DESTINATION .)
endif()
if(TARGET payoutcalc)
  install(TARGETS payoutcalc RUNTIME DESTINATION .)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

if(TARGET payout-rate)
  set(CPACK_GENERATOR NSIS ZIP)
else()
  set(CPACK_GENERATOR ZIP)
endif()
set(CPACK_PACKAGE_NAME payout-rate)
set(CPACK_PACKAGE_VENDOR Quorvel)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "payout rate calculator for win/draw/loss odds")
set(CPACK_PACKAGE_FILE_NAME payout-rate-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY PayoutRate)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY PayoutRate)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# The Start-menu entry carries the program's Chinese name.
set(CPACK_PACKAGE_EXECUTABLES payout-rate "赔付率工具")
set(CPACK_NSIS_DISPLAY_NAME "赔付率工具")
set(CPACK_NSIS_PACKAGE_NAME "赔付率工具")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_INSTALLED_ICON_NAME payout-rate.exe)
set(CPACK_NSIS_MUI_ICON ${PROJECT_BINARY_DIR}/payout-rate.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_BINARY_DIR}/payout-rate.ico)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# A 64-bit Unicode installer from a UTF-8 script: the Chinese names, and no 32-bit code that
# a 64-bit-only system (or wine without its 32-bit part) cannot run.
set(CPACK_NSIS_EXECUTABLE_PRE_ARGUMENTS "INPUTCHARSET UTF8")
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)
