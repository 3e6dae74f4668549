# Run at the end of every install (and of CPack's staging): the directories
# the install made are world-readable whatever the umask. CMake makes the
# directories it needs with mkdir, which the umask narrows (0700 under
# umask 077), while it sets every file's mode itself. A directory is taken
# as the install's own when it holds nothing but what this install put
# there; under DESTDIR the climb stops at DESTDIR itself.
cmake_policy(VERSION 3.22)
set(tobix_top "")
if(DEFINED ENV{DESTDIR} AND NOT "$ENV{DESTDIR}" STREQUAL "")
  get_filename_component(tobix_top "$ENV{DESTDIR}" ABSOLUTE)
endif()
# The manifest names the files as installed, without DESTDIR.
set(tobix_own "")
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  list(APPEND tobix_own "${tobix_top}${file}")
endforeach()
set(tobix_pending "")
foreach(file IN LISTS tobix_own)
  get_filename_component(directory "${file}" DIRECTORY)
  list(APPEND tobix_pending "${directory}")
endforeach()
while(tobix_pending)
  list(REMOVE_DUPLICATES tobix_pending)
  # Deepest first, so that a directory is judged after everything in it.
  list(SORT tobix_pending ORDER DESCENDING)
  list(POP_FRONT tobix_pending directory)
  if(directory IN_LIST tobix_own OR NOT IS_DIRECTORY "${directory}" OR directory STREQUAL "/")
    continue()
  endif()
  file(GLOB children LIST_DIRECTORIES true "${directory}/*" "${directory}/.*")
  set(own TRUE)
  foreach(child IN LISTS children)
    if(NOT child IN_LIST tobix_own)
      set(own FALSE)
      break()
    endif()
  endforeach()
  if(NOT own)
    continue()
  endif()
  file(CHMOD "${directory}" PERMISSIONS
       OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  list(APPEND tobix_own "${directory}")
  if(NOT directory STREQUAL tobix_top)
    get_filename_component(parent "${directory}" DIRECTORY)
    list(APPEND tobix_pending "${parent}")
  endif()
endwhile()
