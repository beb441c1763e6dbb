# The installed suite. Every program, stand-in and tvxdb goes into one folder,
# PREFIX/lib/talvex (talvex_program and tools/tvxdb install them there), where programs that
# start one another by name find each other. On the PATH: the `talvex` command that starts the
# suite in a folder, and `tvxdb` as a link into that folder. Man pages for both.
set(TALVEX_VERSION 0.3.0)

configure_file(${CMAKE_SOURCE_DIR}/scripts/talvex.in ${CMAKE_BINARY_DIR}/talvex @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/talvex DESTINATION bin)
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(CREATE_LINK ../${TALVEX_INSTALL_PROGRAM_DIR}/tvxdb \"\${bin}/tvxdb\" SYMBOLIC)
  message(STATUS \"Installing: \${bin}/tvxdb -> ../${TALVEX_INSTALL_PROGRAM_DIR}/tvxdb\")
")
install(FILES ${CMAKE_SOURCE_DIR}/doc/man/talvex.1 ${CMAKE_SOURCE_DIR}/doc/man/tvxdb.1
        DESTINATION share/man/man1)

# cpack -G DEB: a Debian package of the runtime files only. Its dependencies are worked out from
# the programs' shared libraries (dpkg-shlibdeps), plus the console fonts the screens are drawn
# with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvex)
set(CPACK_PACKAGE_VERSION ${TALVEX_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "statistical quality control and reliability suite (control charts, Weibull plots)")
set(CPACK_PACKAGE_DESCRIPTION
    "TALVEX is a suite of menu-driven programs for statistical quality control and reliability:
short-run and multi-characteristic control charts with zone tests, gauge file import, Weibull
probability plots and Weibull study import and export. It runs in a terminal on the same
database files, screens and keys as on the PC it was written for, and in a desktop window or
any web browser (talvex web).")
set(CPACK_PACKAGE_CONTACT "TALVEX for Linux developers <talvex@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS console-data)
include(CPack)
