# The `web` target of the main build: runs the browser build (web.cmake)
# with emcmake in build/web-build and puts the site in build/web. It needs
# the picture file and the icons the main build makes; emscripten's
# optimiser needs Node's acorn, which Debian keeps in /usr/share/nodejs.

find_program(TOBIX_EMCMAKE emcmake)
set(TOBIX_WEB_SITE_DIR ${CMAKE_BINARY_DIR}/web)
set(TOBIX_WEB_BUILD_DIR ${CMAKE_BINARY_DIR}/web-build)
set(TOBIX_WEB_ICON_DIR ${CMAKE_BINARY_DIR}/web-icons)

if(TOBIX_EMCMAKE)
  # Emscripten's cache is Debian's, ready-built and read-only; one of our own
  # in the build tree only when that one is not there.
  set(TOBIX_WEB_NODE_PATH /usr/share/nodejs)
  set(TOBIX_WEB_ENV NODE_PATH=${TOBIX_WEB_NODE_PATH})
  # The site's scripts are minified with the terser emscripten ships.
  get_filename_component(TOBIX_EMSCRIPTEN_DIR ${TOBIX_EMCMAKE} REALPATH)
  get_filename_component(TOBIX_EMSCRIPTEN_DIR ${TOBIX_EMSCRIPTEN_DIR} DIRECTORY)
  set(TOBIX_WEB_TERSER ${TOBIX_EMSCRIPTEN_DIR}/third_party/terser)
  if(NOT EXISTS /usr/share/emscripten/cache/sysroot)
    list(APPEND TOBIX_WEB_ENV EM_CACHE=${TOBIX_WEB_BUILD_DIR}/em-cache)
  endif()
  # The sizes a web app manifest asks for besides the desktop's.
  set(TOBIX_WEB_ICONS ${TOBIX_WEB_ICON_DIR}/192/tobix.png ${TOBIX_WEB_ICON_DIR}/512/tobix.png)
  add_custom_command(
    OUTPUT ${TOBIX_WEB_ICONS}
    COMMAND tobix_app_icon_writer ${TOBIX_WEB_ICON_DIR} 192 512
    DEPENDS tobix_app_icon_writer
    COMMENT "Drawing the program's icon for the web app manifest"
    VERBATIM)
  add_custom_target(tobix_web_icons DEPENDS ${TOBIX_WEB_ICONS})

  add_custom_target(web
    COMMAND ${CMAKE_COMMAND} -E env ${TOBIX_WEB_ENV}
      ${TOBIX_EMCMAKE} ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${TOBIX_WEB_BUILD_DIR}
      -DCMAKE_BUILD_TYPE=Release -DTOBIX_WEB_SITE=${TOBIX_WEB_SITE_DIR}
      -DTOBIX_PICTURE_FILE=${CMAKE_BINARY_DIR}/tobix.ovl -DTOBIX_ICON_DIR=${CMAKE_BINARY_DIR}/icons
      -DTOBIX_WEB_ICON_DIR=${TOBIX_WEB_ICON_DIR} -DTOBIX_WEB_TERSER=${TOBIX_WEB_TERSER}
      -DTOBIX_WEB_NODE_PATH=${TOBIX_WEB_NODE_PATH}
    COMMAND ${CMAKE_COMMAND} -E env ${TOBIX_WEB_ENV} ${CMAKE_COMMAND} --build ${TOBIX_WEB_BUILD_DIR} -j 4
    DEPENDS tobix_pictures tobix_icons tobix_web_icons
    COMMENT "Building the site for browsers in ${TOBIX_WEB_SITE_DIR}"
    USES_TERMINAL
    VERBATIM)
endif()
