# The Debian package, made by CPack (`make deb`, or `cpack -G DEB` in a build
# configured with CMAKE_INSTALL_PREFIX=/usr). dpkg-shlibdeps works out the
# libraries it depends on. With the window module there are two packages:
# tobix, and tobix-window with the module and what the desktop needs, which
# tobix recommends, so that installing tobix alone brings no SDL2. Each
# package takes its components: what a plain install puts in place, and
# its copyright file and changelog (installed only here); the LICENSE of a
# plain install is left out, as the copyright file holds it.

if(NOT TOBIX_DEBIAN_MAINTAINER MATCHES "<.+@.+>")
  message(STATUS "The Debian package names no maintainer with an address (set TOBIX_MAINTAINER, "
    "make deb MAINTAINER=..., or DEBFULLNAME and DEBEMAIL): dpkg takes it, lintian rejects it")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tobix)
set(CPACK_PACKAGE_VERSION ${TOBIX_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tobix authors")
set(CPACK_PACKAGE_CONTACT "${TOBIX_DEBIAN_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME tobix)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TOBIX_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TOBIX_DEBIAN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(TOBIX_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TOBIX_HOMEPAGE}")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Control files (md5sums) and data files owned by root, mode 644 or 755.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENT_PROGRAM_GROUP program)
set(CPACK_COMPONENT_PROGRAM_DEBIAN_GROUP program)
set(CPACK_COMPONENTS_ALL program program_debian)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME tobix)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION education)
# Words spoken aloud take a speech engine found at run time.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS espeak-ng)
# The summary line, then the long description; CPack indents its lines and
# turns the empty line into Debian's paragraph mark. (CPACK_PACKAGE_
# DESCRIPTION_SUMMARY is left unset: CPack would put it before each
# package's own summary.)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "full-screen English vocabulary tutor for Ukrainian speakers
Tobix teaches 169 English words and short phrases to Ukrainian speakers in
an 80-column text screen with its own colours, windows and mouse pointer:
the word list, practice that dwells on the words answered wrongly, and a
marked test with a show of pictures for a test without a single mistake.
It runs in a terminal or in a desktop window of its own.

The package also holds tobix-ovl, which makes the show's picture file from
PNG and JPEG images.")

if(TARGET tobix_window_module)
  set(CPACK_COMPONENT_WINDOW_GROUP window)
  set(CPACK_COMPONENT_WINDOW_DEBIAN_GROUP window)
  list(APPEND CPACK_COMPONENTS_ALL window window_debian)
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "tobix-window, ${CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS}")
  set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME tobix-window)
  set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION education)
  set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "tobix (= ${TOBIX_DEBIAN_VERSION})")
  set(CPACK_DEBIAN_WINDOW_DESCRIPTION "desktop window for the Tobix vocabulary tutor
The window host of Tobix on SDL2, which draws the program's screen pixel
for pixel with its own font in a desktop window, with the desktop entry,
AppStream metainfo and icons of the program.")
endif()

include(CPack)
