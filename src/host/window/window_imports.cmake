# Writes the linker options that make the program carry and export the C++
# runtime symbols the window module needs (MODULE, NM, OUTPUT given with -D).
# The program links its C++ runtime statically (a terminal start then maps
# no libstdc++); the module links none of its own, so that one runtime, the
# program's, serves both: one heap for new and delete, one exception
# machinery for what the module throws and the program catches.
execute_process(COMMAND ${NM} -u ${MODULE} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list the symbols of ${MODULE}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(options "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^ *U ([^ @]+)")
    continue()
  endif()
  set(symbol ${CMAKE_MATCH_1})
  # The virtual PC's own symbols come from the program anyway; C symbols
  # come from the libraries the module links.
  if(symbol MATCHES "^_Z(N|NK|TIN|TSN|TVN)2pc")
    continue()
  endif()
  if(symbol MATCHES "^(_Z|__cxa_|__gxx_|_Unwind_)")
    string(APPEND options "--undefined=${symbol}\n--export-dynamic-symbol=${symbol}\n")
  endif()
endforeach()
file(WRITE ${OUTPUT}.new "${options}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
