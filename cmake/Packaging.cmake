# The Debian package, made by CPack (`make deb`, or `cpack -G DEB` in a build
# configured with CMAKE_INSTALL_PREFIX=/usr). dpkg-shlibdeps works out the
# libraries it depends on. While the window host is linked into the program
# there is one package; once it is the module tobix_window_module, the
# module and what the desktop needs are a package of their own,
# tobix-window, that the program's package recommends, so that installing
# tobix alone brings no SDL2.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tobix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tobix team")
set(CPACK_PACKAGE_CONTACT "The Tobix team <tobix@users.noreply.github.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME tobix)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TOBIX_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/tobix/tobix)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Speech (--speak) finds its engine at run time.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS espeak-ng)
# Control files (md5sums) and data files owned by root, mode 644 or 755.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The summary line, then the long description; CPack indents its lines and
# turns the empty line into Debian's paragraph mark. (CPACK_PACKAGE_
# DESCRIPTION_SUMMARY is left unset: CPack would put it before each
# package's own summary.)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "full-screen English vocabulary tutor for Ukrainian speakers
Tobix teaches 169 English words and short phrases to Ukrainian speakers in
an 80-column text screen with its own colours, windows and mouse pointer:
the word list, practice that dwells on the words answered wrongly, and a
marked test with a show of pictures for a test without a single mistake.
It runs in a terminal or in a desktop window of its own.

The package also holds tobix-ovl, which makes the show's picture file from
PNG images.")

if(TARGET tobix_window_module)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL program window)
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME tobix)
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION education)
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "tobix-window, espeak-ng")
  set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME tobix-window)
  set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION education)
  set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "tobix (= ${PROJECT_VERSION}-${TOBIX_DEBIAN_REVISION})")
  set(CPACK_DEBIAN_WINDOW_DESCRIPTION "desktop window for the Tobix vocabulary tutor
The window host of Tobix on SDL2, which draws the program's screen pixel
for pixel with its own font in a desktop window, with the desktop entry,
AppStream metainfo and icons of the program.")
endif()

include(CPack)
