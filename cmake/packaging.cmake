# Installation and the Debian package. `cmake --install` puts the program,
# its manual page, the documentation and the examples under the prefix (tests
# are never installed); `cpack -G DEB` packs exactly that.
include(GNUInstallDirs)

# The manual page carries the version of the build; it is installed
# compressed, as Debian wants it (man reads both).
configure_file(${PROJECT_SOURCE_DIR}/docs/zqt.1.in ${PROJECT_BINARY_DIR}/zqt.1 @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/zqt.1.gz
                   COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/zqt.1 > ${PROJECT_BINARY_DIR}/zqt.1.gz
                   DEPENDS ${PROJECT_BINARY_DIR}/zqt.1 VERBATIM)
add_custom_target(zqt_manual ALL DEPENDS ${PROJECT_BINARY_DIR}/zqt.1.gz)

# Who answers for the package: its Maintainer field and the signature of
# the changelog's entries.
set(ZQT_MAINTAINER "zqt authors <zqt@users.noreply.github.com>"
    CACHE STRING "The package's maintainer, as \"Name <address>\"")

# The copyright file in the machine-readable format and the changelog in
# Debian's format, gzip -9n as Debian wants it. The changelog's newest entry
# is this version: a release that forgets to add its entry stops here.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog.in ZQT_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT ZQT_CHANGELOG_TOP MATCHES "^zqt \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog.in begins with '${ZQT_CHANGELOG_TOP}', not an entry for ${PROJECT_VERSION}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
                   COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
                   DEPENDS ${PROJECT_BINARY_DIR}/changelog VERBATIM)
add_custom_target(zqt_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)

install(TARGETS zqt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME zqt)
install(FILES ${PROJECT_BINARY_DIR}/zqt.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}
        FILES_MATCHING PATTERN "*.md")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        PATTERN "*.py" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                   WORLD_READ WORLD_EXECUTE)

set(CPACK_PACKAGE_NAME zqt)
set(CPACK_PACKAGE_VENDOR "the zqt authors")
set(CPACK_PACKAGE_CONTACT "${ZQT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZQT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interpreter for operator scripts that drive a device on a serial port")
set(CPACK_PACKAGE_DESCRIPTION
    "zqt runs scripts in a small line-oriented language: they print prompts,
read keyboard lines with function keys, send command strings to a device on a
serial port, wait for its reply lines, check them against patterns and store
results in fixed-length record files. Existing scripts and record files run
unchanged.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the binary links (the C library), as dpkg-shlibdeps
# finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# socat and python3 only serve the example modem.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "socat, python3")
include(CPack)
