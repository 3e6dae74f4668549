# Puts the site together (cmake -P): the page, the program, the picture
# file, the icons, and the service worker with the hash of them all in its
# cache name and the page. The page's scripts go in minified (minify.js),
# and the page names all its modules for the browser to fetch at once.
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
file(MAKE_DIRECTORY ${SITE}/icons ${SITE}/page)
file(COPY ${PAGE_DIR}/manifest.webmanifest DESTINATION ${SITE})
file(GLOB page_modules RELATIVE ${PAGE_DIR}/page ${PAGE_DIR}/page/*.js)
foreach(module ${page_modules})
  minify(module ${PAGE_DIR}/page/${module} ${SITE}/page/${module})
endforeach()
minify(module ${KEY_TABLE} ${SITE}/page/key_table.js)
list(APPEND page_modules key_table.js)
list(TRANSFORM page_modules PREPEND page/)
# main.js first: the others are what it imports.
list(REMOVE_ITEM page_modules page/main.js)
list(PREPEND page_modules page/main.js)
set(preloads "")
foreach(module ${page_modules})
  string(APPEND preloads "<link rel=\"modulepreload\" href=\"${module}\">\n")
endforeach()
file(READ ${PAGE_DIR}/index.html page)
set(marker "<!-- make_site.cmake: a modulepreload hint for each of the page's modules -->\n")
string(FIND "${page}" "${marker}" at)
if(at LESS 0)
  message(FATAL_ERROR "index.html has no place for the modules' preload hints")
endif()
string(REPLACE "${marker}" "${preloads}" page "${page}")
file(WRITE ${SITE}/index.html "${page}")
minify(script ${PROGRAM_JS} ${SITE}/tobix.js)
# The program's script is compiled whole while it streams in: without the
# hint the browser compiles its functions one by one as the program's start
# first calls them, on the page's thread.
file(READ ${SITE}/tobix.js program)
file(WRITE ${SITE}/tobix.js "//# allFunctionsCalledOnLoad\n${program}")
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
set(files ./ index.html ${page_modules} tobix.js tobix.wasm tobix.ovl manifest.webmanifest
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
