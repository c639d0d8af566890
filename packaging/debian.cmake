# The Debian package built by `cpack -G DEB`: what Debian's policy asks of a
# binary package (a changelog, a machine-readable copyright file, a manual
# page compressed with gzip -9n, a stripped program), so that lintian
# accepts it.
#
# `cmake --install` keeps installing the plain manual page (component
# "manual"); the package takes the program and the files of the component
# "deb" instead, which `cmake --install` leaves out.

set(CPACK_PACKAGE_CONTACT "Parvolite developers <parvolite@invalid.example>")
set(deb_staging ${CMAKE_BINARY_DIR}/deb-files)
set(deb_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})

# The copyright file carries the licence text of LICENSE, as a field body:
# every line indented by one blank, empty lines written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX REPLACE "^.*\n(Redistribution and use)" "\\1" license_text "${license_text}")
string(REGEX REPLACE "\n+$" "" license_text "${license_text}")
string(REGEX REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " license_body " ${license_text}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${deb_staging}/copyright @ONLY)

# gzip -9n: the best compression, and no file name or time stamp in the
# header, so that the same sources give the same package.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(parvolite_gzip source name)
  add_custom_command(OUTPUT ${deb_staging}/${name}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${deb_staging}/${name}
                     COMMAND ${GZIP_PROGRAM} -9nf ${deb_staging}/${name}
                     DEPENDS ${source} VERBATIM)
endfunction()
parvolite_gzip(${PROJECT_SOURCE_DIR}/doc/parvolite.1 parvolite.1)
parvolite_gzip(${CMAKE_CURRENT_LIST_DIR}/debian/changelog changelog.Debian)
add_custom_target(deb_files ALL DEPENDS ${deb_staging}/parvolite.1.gz ${deb_staging}/changelog.Debian.gz)

install(FILES ${deb_staging}/parvolite.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME ${PROJECT_NAME} COMPONENT deb EXCLUDE_FROM_ALL)
# CPACK_STRIP_FILES strips the symbols; like dh_strip, also drop the
# compiler's .comment and .note sections, which nothing reads at run time.
install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:parvolite>\"
                COMMAND_ERROR_IS_FATAL ANY)"
        COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${deb_staging}/changelog.Debian.gz ${deb_staging}/copyright DESTINATION ${deb_docdir}
        COMPONENT deb EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "Parvolite developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PROJECT_NAME})
set(CPACK_GENERATOR DEB)
# The first Debian revision of version ${PROJECT_VERSION}. The newest entry
# of debian/changelog must name the same version, or lintian objects.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog changelog_head LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog)
set(deb_version ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
if(NOT changelog_head MATCHES "^${PROJECT_NAME} \\(${deb_version}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog begins with \"${changelog_head}\", "
                      "not with an entry for version ${deb_version}")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION "Parvolite reads the text output of a Gaussian 09 scan job and writes,
from a single-point template, one numbered Gaussian input file per
Z-Matrix orientation table, optionally with the lines that make Gaussian
leave a .wfn and/or .chk file for every scan point.")
# The program and the package's own files; not the plain manual page.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME};/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};deb;/")
include(CPack)
