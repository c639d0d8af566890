# The Windows download: a ZIP holding parvolite.exe, the README, the licence
# and the manual as text, all in one folder. Included by the top-level
# CMakeLists.txt for a Windows build (cpack -G ZIP in the build directory).

find_program(PARVOLITE_GROFF groff REQUIRED)
set(manual_text ${PROJECT_BINARY_DIR}/parvolite-manual.txt)
add_custom_command(
  OUTPUT ${manual_text}
  COMMAND ${CMAKE_COMMAND} -DGROFF=${PARVOLITE_GROFF} -DMANUAL=${PROJECT_SOURCE_DIR}/doc/parvolite.1
          -DOUTPUT=${manual_text} -P ${PROJECT_SOURCE_DIR}/cmake/render-manual.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/parvolite.1 ${PROJECT_SOURCE_DIR}/cmake/render-manual.cmake
  COMMENT "Rendering the manual as text")
add_custom_target(parvolite_manual_text ALL DEPENDS ${manual_text})

install(FILES README.md ${manual_text} DESTINATION .)
install(FILES LICENSE DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME parvolite-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
