# The renderer and its PNG output, the program's icon, the window host on
# SDL2 and the screenshot tool. Included by the top-level CMakeLists.txt
# after the program (target tobix) is defined.
#
# The renderer (src/pc/renderer.cpp, png_writer.cpp, app_icon.cpp) is part of
# the virtual PC library and needs libpng. The window host
# (src/pc/window_*.cpp) is built only when SDL2 is found (or not at all with
# -DTOBIX_WINDOW=OFF); it defines TOBIX_HAVE_WINDOW=1 for everything that
# links it, and without it the program has the terminal host alone.

option(TOBIX_WINDOW "Build the window host when SDL2 is found" ON)

find_package(PNG REQUIRED)
target_link_libraries(tobix_pc PUBLIC PNG::PNG)

set(TOBIX_SDL2_TARGET "")
if(TOBIX_WINDOW)
  find_package(SDL2 CONFIG QUIET)
  if(TARGET SDL2::SDL2)
    set(TOBIX_SDL2_TARGET SDL2::SDL2)
  else()
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
      pkg_check_modules(TOBIX_SDL2 QUIET IMPORTED_TARGET sdl2)
      if(TOBIX_SDL2_FOUND)
        set(TOBIX_SDL2_TARGET PkgConfig::TOBIX_SDL2)
      endif()
    endif()
  endif()
endif()

# The icon, drawn with the screen font at build time, in the sizes the
# desktop's icon theme looks for.
add_executable(tobix_app_icon tools/app_icon.cpp ${PROJECT_SOURCE_DIR}/src/screen/screen_font.cpp)
target_link_libraries(tobix_app_icon PRIVATE tobix_pc)
set(TOBIX_ICON_SIZES 32 64 128 256)
set(TOBIX_ICON_FILES "")
foreach(size ${TOBIX_ICON_SIZES})
  list(APPEND TOBIX_ICON_FILES ${CMAKE_BINARY_DIR}/icons/${size}/tobix.png)
endforeach()
add_custom_command(
  OUTPUT ${TOBIX_ICON_FILES}
  COMMAND tobix_app_icon ${CMAKE_BINARY_DIR}/icons ${TOBIX_ICON_SIZES}
  DEPENDS tobix_app_icon
  COMMENT "Drawing the program's icon"
  VERBATIM)
add_custom_target(tobix_icons ALL DEPENDS ${TOBIX_ICON_FILES})

if(TOBIX_SDL2_TARGET)
  message(STATUS "Window host: SDL2 found")
  file(GLOB TOBIX_WINDOW_SOURCES CONFIGURE_DEPENDS src/pc/window_*.cpp)
  add_library(tobix_window STATIC ${TOBIX_WINDOW_SOURCES})
  target_include_directories(tobix_window PUBLIC src)
  target_link_libraries(tobix_window PUBLIC tobix_pc ${TOBIX_SDL2_TARGET})
  target_compile_definitions(tobix_window PUBLIC TOBIX_HAVE_WINDOW=1)
  target_link_libraries(tobix PRIVATE tobix_window)

  # The unit tests (the key mapping's among them) are defined later, in
  # tests/: link them once everything has been read.
  function(tobix_link_window_into_tests)
    if(TARGET tobix_unit_tests)
      target_link_libraries(tobix_unit_tests PRIVATE tobix_window)
    endif()
  endfunction()
  cmake_language(DEFER CALL tobix_link_window_into_tests)

  # The desktop entry and its icon go with the window host.
  install(FILES data/tobix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size ${TOBIX_ICON_SIZES})
    install(FILES ${CMAKE_BINARY_DIR}/icons/${size}/tobix.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(STATUS "Window host: SDL2 not found (or TOBIX_WINDOW off); building the terminal host alone")
endif()

# Screenshots of the main screens for the README, from a scripted headless
# run: `cmake --build build --target screenshots` writes docs/screenshots.
add_executable(tobix_screenshots tools/screenshots.cpp)
target_link_libraries(tobix_screenshots PRIVATE tobix_program)
add_custom_target(screenshots
  COMMAND tobix_screenshots ${PROJECT_SOURCE_DIR}/docs/screenshots ${CMAKE_BINARY_DIR}/tobix.ovl
  DEPENDS tobix_screenshots
  COMMENT "Writing the README's screenshots to docs/screenshots"
  VERBATIM)
# The picture file (for the reward picture's shot) is made in tools/, read later.
function(tobix_screenshots_need_pictures)
  if(TARGET tobix_pictures)
    add_dependencies(screenshots tobix_pictures)
  endif()
endfunction()
cmake_language(DEFER CALL tobix_screenshots_need_pictures)
