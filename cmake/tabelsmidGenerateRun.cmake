# The build step of tabelsmid_generate(): cmake -DTOOL=... -DPROLOGUE=...
# -DOUTPUT=.../conv.c -DARGUMENTS=<the file of the tool's arguments>
# [-DONLY_IF_CHANGED=ON] -P tabelsmidGenerateRun.cmake
# With ONLY_IF_CHANGED the tool writes conv.c in a folder of its own beside
# OUTPUT, and OUTPUT is replaced only when that differs from it.
cmake_minimum_required(VERSION 3.17)  # the policies of the lists below
include("${ARGUMENTS}")  # options, target_definitions, definitions, header, label
get_filename_component(directory "${OUTPUT}" DIRECTORY)
set(work "${directory}")
if(ONLY_IF_CHANGED)
  set(work "${OUTPUT}-tabelsmid-work")
endif()
file(MAKE_DIRECTORY "${work}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy "${PROLOGUE}" "${work}/conv.c"
                RESULT_VARIABLE copied)
if(NOT copied EQUAL 0)
  message(FATAL_ERROR "tabelsmid_generate: cannot copy ${PROLOGUE} to ${work}/conv.c")
endif()
# The target's definitions as CMake gives them to the compiler: without
# repeats, in sorted order (where a name is given twice, the compiler keeps
# the later one of that order); then DEFINES, in their order.
list(REMOVE_ITEM target_definitions "")
list(REMOVE_DUPLICATES target_definitions)
list(SORT target_definitions)
list(REMOVE_ITEM definitions "")
foreach(definition IN LISTS target_definitions definitions)
  list(APPEND options "-D${definition}")
endforeach()
execute_process(COMMAND "${TOOL}" ${options} -- "${header}" "${label}"
                WORKING_DIRECTORY "${work}"
                RESULT_VARIABLE status OUTPUT_VARIABLE messages ERROR_VARIABLE errors)
# The tool's own messages, as it wrote them (a warning comes with status 0).
if(messages OR errors)
  message(NOTICE "${messages}${errors}")
endif()
if(NOT status EQUAL 0)
  # Whatever the tool left in conv.c (the prologue alone, or tables that lack
  # what it reported), no build may compile it, nor take it for up to date:
  # the next build makes it again. The tool's own last line said what it did
  # to conv.c; this one says what became of conv.c after it.
  file(REMOVE "${OUTPUT}" "${work}/conv.c")
  if(ONLY_IF_CHANGED)
    file(REMOVE_RECURSE "${work}")
  endif()
  if(status MATCHES "^[0-9]+$")
    message(FATAL_ERROR "tabelsmid ended with status ${status}: conv.c removed, so that no build uses it")
  endif()
  message(FATAL_ERROR "tabelsmid could not be run (${status}): conv.c removed, so that no build uses it")
endif()
if(ONLY_IF_CHANGED)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${work}/conv.c" "${OUTPUT}"
                  RESULT_VARIABLE copied)
  file(REMOVE_RECURSE "${work}")
  if(NOT copied EQUAL 0)
    file(REMOVE "${OUTPUT}")
    message(FATAL_ERROR "tabelsmid_generate: cannot copy the new conv.c to ${OUTPUT}: conv.c removed, so that no build uses it")
  endif()
endif()
