# The Windows download: a ZIP holding parvolite.exe, the README, the licence,
# the manual as text and, in examples/, the README's example (its scan
# output, template and the five files it gives), all in one folder. Included
# by the top-level CMakeLists.txt for a Windows build (cpack -G ZIP in the
# build directory).

find_program(PARVOLITE_GROFF groff REQUIRED)
set(manual_text ${PROJECT_BINARY_DIR}/parvolite-manual.txt)
add_custom_command(
  OUTPUT ${manual_text}
  COMMAND ${CMAKE_COMMAND} -DGROFF=${PARVOLITE_GROFF} -DMANUAL=${PROJECT_SOURCE_DIR}/doc/parvolite.1
          -DOUTPUT=${manual_text} -P ${PROJECT_SOURCE_DIR}/cmake/render-manual.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/parvolite.1 ${PROJECT_SOURCE_DIR}/cmake/render-manual.cmake
          ${PROJECT_SOURCE_DIR}/cmake/manual-ascii.tr
  COMMENT "Rendering the manual as text")
add_custom_target(parvolite_manual_text ALL DEPENDS ${manual_text})

install(FILES README.md ${manual_text} DESTINATION .)
install(FILES LICENSE DESTINATION .)
# Copied byte for byte, LF line ends included: the example's expected files
# are what the program writes, and a Windows user compares them with fc /b.
install(FILES examples/scan.out examples/sp.gjf DESTINATION examples)
install(FILES examples/expected/sp0001.gjf examples/expected/sp0002.gjf examples/expected/sp0003.gjf
              examples/expected/sp0004.gjf examples/expected/sp0005.gjf DESTINATION examples/expected)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME parvolite-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
