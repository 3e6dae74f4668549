# Puts the site together (cmake -P): the page, the program, the picture
# file, the icons, and the service worker with the hash of them all in its
# cache name and the page. The page's scripts go in bundled (bundle.js) and
# minified (minify.js).
# Variables: SITE PAGE_DIR PROGRAM_JS PROGRAM_WASM PICTURE_FILE ICON_DIR
# WEB_ICON_DIR KEY_TABLE NODE TERSER NODE_PATH (where Node finds acorn).

function(minify kind from to)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${NODE_PATH}
    ${NODE} ${PAGE_DIR}/minify.js ${TERSER} ${kind} ${from} ${to} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not minify ${from}")
  endif()
endfunction()

file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE}/icons)
file(COPY ${PAGE_DIR}/manifest.webmanifest DESTINATION ${SITE})
file(COPY_FILE ${PAGE_DIR}/index.html ${SITE}/index.html)
# One script for the page: the program's, then the page's modules bundled
# (bundle.js), each minified. The script is compiled whole while it streams
# in: without the hint the browser compiles its functions one by one as the
# start first calls them, on the page's thread.
set(work ${SITE}/bundling)
file(MAKE_DIRECTORY ${work})
execute_process(COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${NODE_PATH}
  ${NODE} ${PAGE_DIR}/bundle.js ${PAGE_DIR}/page/main.js ${work}/page.js key_table.js=${KEY_TABLE}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not bundle the page's modules")
endif()
minify(script ${work}/page.js ${work}/page.min.js)
minify(script ${PROGRAM_JS} ${work}/tobix.min.js)
file(READ ${work}/tobix.min.js program)
file(READ ${work}/page.min.js page)
file(WRITE ${SITE}/tobix.js "//# allFunctionsCalledOnLoad\n${program}${page}")
file(REMOVE_RECURSE ${work})
file(COPY_FILE ${PROGRAM_WASM} ${SITE}/tobix.wasm)
if(NOT EXISTS "${PICTURE_FILE}")
  message(FATAL_ERROR "no picture file at '${PICTURE_FILE}' (the main build paints it)")
endif()
file(COPY_FILE ${PICTURE_FILE} ${SITE}/tobix.ovl)
foreach(size 32 64 128 256)
  file(COPY_FILE ${ICON_DIR}/${size}/tobix.png ${SITE}/icons/tobix-${size}.png)
endforeach()
foreach(size 192 512)
  file(COPY_FILE ${WEB_ICON_DIR}/${size}/tobix.png ${SITE}/icons/tobix-${size}.png)
endforeach()

# The page itself is cached under both its names.
set(files ./ index.html tobix.js tobix.wasm tobix.ovl manifest.webmanifest
  icons/tobix-32.png icons/tobix-64.png icons/tobix-128.png icons/tobix-192.png icons/tobix-256.png
  icons/tobix-512.png)
set(digests "")
set(quoted "")
foreach(f ${files})
  if(NOT f STREQUAL "./")
    file(SHA256 ${SITE}/${f} digest)
    string(APPEND digests "${f} ${digest}\n")
  endif()
  list(APPEND quoted "'${f}'")
endforeach()
string(SHA256 TOBIX_SITE_HASH "${digests}")
string(SUBSTRING ${TOBIX_SITE_HASH} 0 16 TOBIX_SITE_HASH)
list(JOIN quoted ", " TOBIX_SITE_FILES)
configure_file(${PAGE_DIR}/sw.js.in ${SITE}/sw.js @ONLY)
# The page carries the same stamp (put in after hashing, so that the hash can
# cover the page), to tell whether the worker in control is of its own build.
file(READ ${SITE}/index.html page)
string(CONFIGURE "${page}" page @ONLY)
file(WRITE ${SITE}/index.html "${page}")
