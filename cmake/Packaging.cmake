# The Debian package: `cpack -G DEB` in a release build folder makes orbitest_<version>_<arch>.deb
# from the install rules (both programs, the manual, the manual pages, the icons, the desktop
# entry, the AppStream metadata and the bash completion). Test tools such as faultfs have no
# install rule and stay out. Depends is worked out by dpkg-shlibdeps from the libraries the
# programs link, never listed by hand.
set(ORBITEST_PACKAGE_CONTACT "Orbitest authors <orbitest@example.org>"
  CACHE STRING "Maintainer of the Debian package")

set(CPACK_PACKAGE_NAME orbitest)
set(CPACK_PACKAGE_VENDOR "Orbitest authors")
set(CPACK_PACKAGE_CONTACT "${ORBITEST_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "check that a CD, DVD or BD can be read back")
# Lines of at most 79 columns: the control file indents each by one blank, and Debian's tools
# show descriptions in 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
  "Orbitest walks a disc's directory tree, opens every file and, for a full
scan, reads every file to its end in 2048-byte blocks under a per-block time
limit, straight from the medium. Every directory and file goes to a list of
entries that passed or a list of entries that failed; two compare commands
also list what the folder the disc was burned from holds that the disc lacks.
The package holds the desktop program orbitest and orbitest-cli, which runs
the same scans from a terminal or a script.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orbitest.example.org")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
