# Where the project lives and who makes its Debian package. No address is
# made up: each is empty unless the packager sets it (-DTOBIX_HOMEPAGE=...),
# and what is empty is left out of the metainfo, the copyright file and the
# package's control fields.
set(TOBIX_HOMEPAGE "" CACHE STRING "The project's homepage (metainfo, Debian package); left out when empty")
set(TOBIX_SCREENSHOT_BASE "" CACHE STRING
  "The address where docs/screenshots is published (metainfo screenshots); left out when empty")
set(TOBIX_MAINTAINER "" CACHE STRING "The Debian package's maintainer, as Name <address>")

# The Debian package's revision of our version.
set(TOBIX_DEBIAN_REVISION 1)
set(TOBIX_DEBIAN_VERSION ${TOBIX_VERSION}-${TOBIX_DEBIAN_REVISION})

# A Debian package must name its maintainer with an address. Without
# TOBIX_MAINTAINER the Debian tools' own settings say who is packaging
# (DEBFULLNAME and DEBEMAIL, as dch reads them); without those the package
# names the authors, with no address, which dpkg takes and lintian rejects.
if(TOBIX_MAINTAINER)
  set(TOBIX_DEBIAN_MAINTAINER "${TOBIX_MAINTAINER}")
elseif("$ENV{DEBEMAIL}" MATCHES "<.*>")
  set(TOBIX_DEBIAN_MAINTAINER "$ENV{DEBEMAIL}")
elseif(NOT "$ENV{DEBEMAIL}" STREQUAL "" AND NOT "$ENV{DEBFULLNAME}" STREQUAL "")
  set(TOBIX_DEBIAN_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(TOBIX_DEBIAN_MAINTAINER "The Tobix authors")
endif()
