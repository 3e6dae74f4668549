# The browser build: run by emcmake (the `web` target of the main build does
# that), it compiles the virtual PC, the program and the web host to
# WebAssembly and puts the site together in TOBIX_WEB_SITE. No libpng and no
# native host here, and nothing from emscripten's ports (they download).

set(TOBIX_WEB_SITE "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the site is put together")
set(TOBIX_PICTURE_FILE "" CACHE FILEPATH "The picture file (tobix.ovl) of the main build")
set(TOBIX_ICON_DIR "" CACHE PATH "The icons of the main build (SIZE/tobix.png)")
set(TOBIX_WEB_ICON_DIR "" CACHE PATH "The icons in the sizes web app manifests want (SIZE/tobix.png)")
set(TOBIX_WEB_TERSER "${EMSCRIPTEN_ROOT_PATH}/third_party/terser" CACHE PATH "The terser that minifies the site's scripts")
set(TOBIX_WEB_NODE_PATH "/usr/share/nodejs" CACHE PATH "Where Node finds acorn")

set(TOBIX_WEB_DIR ${PROJECT_SOURCE_DIR}/src/host/web)
add_library(tobix_host_web STATIC
  ${TOBIX_WEB_DIR}/web_host.cpp ${TOBIX_WEB_DIR}/web_input.cpp ${TOBIX_WEB_DIR}/web_keys.cpp
  ${TOBIX_WEB_DIR}/web_files.cpp ${TOBIX_WEB_DIR}/web_file_store.cpp ${TOBIX_WEB_DIR}/web_pictures.cpp ${TOBIX_WEB_DIR}/web_speech.cpp)
target_link_libraries(tobix_host_web PUBLIC tobix_pc)
target_compile_definitions(tobix_host_web PUBLIC TOBIX_HAVE_WEB=1)

# No exceptions here (they would be a fifth of the program): EndProgram
# finishes the run where the program stands and the page's host leaves the
# program's stack waiting for good (pc::RunUntilEnd, WebProgramEnded).
target_compile_definitions(tobix_pc PUBLIC TOBIX_NO_EXCEPTIONS=1)

add_executable(tobix src/shell/main.cpp src/shell/host_choice_web.cpp src/shell/speech_choice_web.cpp)
target_link_libraries(tobix PRIVATE tobix_program tobix_host_web)
set_target_properties(tobix PROPERTIES SUFFIX ".js")
target_link_options(tobix PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  # Functions that never wait, though they call through pointers, which
  # Asyncify would otherwise take for a wait: operator new (its new-handler),
  # printf's writing, dynamic_cast, the static constructors. Left as they
  # are, they and every function calling them (each string or vector that
  # grows) carry the unwinding code: half of the instrumented functions, a
  # fifth of tobix.wasm. A name another toolchain spells otherwise is only
  # not left out.
  -sASYNCIFY_REMOVE=@${TOBIX_WEB_DIR}/asyncify_remove.json
  -sMODULARIZE=1 -sEXPORT_NAME=createTobix -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sMALLOC=emmalloc
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_tobix_pictures_check_begin,_tobix_pictures_check_feed,_tobix_pictures_check_verdict,_tobix_pictures_check_count,_tobix_pictures_max_bytes
  # No JavaScript file system: the program's few files are in a store of
  # its own (web_files.cpp), which the file calls are wrapped to; the
  # picture file is fetched when the program opens it.
  -sFILESYSTEM=0
  -Wl,--wrap=open,--wrap=close,--wrap=read,--wrap=lseek,--wrap=fcntl,--wrap=fstat,--wrap=stat,--wrap=lstat,--wrap=readlink
  -sEXPORTED_RUNTIME_METHODS=[]
  --post-js ${TOBIX_WEB_DIR}/module_glue.js)
set_property(TARGET tobix APPEND PROPERTY LINK_DEPENDS ${TOBIX_WEB_DIR}/module_glue.js ${TOBIX_WEB_DIR}/asyncify_remove.json)

# The page's copy of the key table, printed by the key mapping itself.
add_executable(tobix_web_key_table ${TOBIX_WEB_DIR}/web_key_table.cpp ${TOBIX_WEB_DIR}/web_keys.cpp)
target_link_libraries(tobix_web_key_table PRIVATE tobix_pc)
target_link_options(tobix_web_key_table PRIVATE -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0)
find_program(TOBIX_WEB_NODE NAMES node nodejs REQUIRED)
set(TOBIX_WEB_KEY_TABLE ${CMAKE_BINARY_DIR}/key_table.js)
add_custom_command(
  OUTPUT ${TOBIX_WEB_KEY_TABLE}
  COMMAND ${TOBIX_WEB_NODE} $<TARGET_FILE:tobix_web_key_table> > ${TOBIX_WEB_KEY_TABLE}
  DEPENDS tobix_web_key_table
  COMMENT "Printing the page's key table")

# The site: the page and what it loads, the service worker with a cache
# name from the hash of all of it.
file(GLOB TOBIX_WEB_PAGE_FILES CONFIGURE_DEPENDS
  ${TOBIX_WEB_DIR}/index.html ${TOBIX_WEB_DIR}/page/*.js
  ${TOBIX_WEB_DIR}/manifest.webmanifest ${TOBIX_WEB_DIR}/sw.js.in)
set(TOBIX_WEB_STAMP ${CMAKE_BINARY_DIR}/site.stamp)
add_custom_command(
  OUTPUT ${TOBIX_WEB_STAMP}
  COMMAND ${CMAKE_COMMAND}
    -DSITE=${TOBIX_WEB_SITE} -DPAGE_DIR=${TOBIX_WEB_DIR}
    -DPROGRAM_JS=$<TARGET_FILE:tobix> -DPROGRAM_WASM=$<TARGET_FILE_DIR:tobix>/tobix.wasm
    -DKEY_TABLE=${TOBIX_WEB_KEY_TABLE} -DNODE=${TOBIX_WEB_NODE} -DTERSER=${TOBIX_WEB_TERSER}
    -DNODE_PATH=${TOBIX_WEB_NODE_PATH}
    -DPICTURE_FILE=${TOBIX_PICTURE_FILE} -DICON_DIR=${TOBIX_ICON_DIR} -DWEB_ICON_DIR=${TOBIX_WEB_ICON_DIR}
    -P ${TOBIX_WEB_DIR}/make_site.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${TOBIX_WEB_STAMP}
  DEPENDS tobix ${TOBIX_WEB_KEY_TABLE} ${TOBIX_WEB_PAGE_FILES} ${TOBIX_WEB_DIR}/make_site.cmake
    ${TOBIX_WEB_DIR}/minify.js ${TOBIX_WEB_DIR}/bundle.js ${TOBIX_PICTURE_FILE}
    ${TOBIX_ICON_DIR}/256/tobix.png ${TOBIX_WEB_ICON_DIR}/512/tobix.png
  COMMENT "Putting the site together in ${TOBIX_WEB_SITE}"
  VERBATIM)
add_custom_target(site ALL DEPENDS ${TOBIX_WEB_STAMP})
