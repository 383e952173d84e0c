# The build step of tabelsmid_generate(): cmake -DTOOL=... -DHEADER=...
# -DPROLOGUE=... -DOUTPUT=.../conv.c -DLABEL=... [-DSTRICT=ON] [-DFORMAT=gnu]
# -P tabelsmidGenerateRun.cmake
get_filename_component(directory "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${directory}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy "${PROLOGUE}" "${OUTPUT}"
                RESULT_VARIABLE copied)
if(NOT copied EQUAL 0)
  message(FATAL_ERROR "tabelsmid_generate: cannot copy ${PROLOGUE} to ${OUTPUT}")
endif()
set(mode)
if(STRICT)
  list(APPEND mode --strict)
endif()
if(FORMAT)
  list(APPEND mode "--format=${FORMAT}")
endif()
list(APPEND mode --)
execute_process(COMMAND "${TOOL}" ${mode} "${HEADER}" "${LABEL}"
                WORKING_DIRECTORY "${directory}"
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
  file(REMOVE "${OUTPUT}")
  if(status MATCHES "^[0-9]+$")
    message(FATAL_ERROR "tabelsmid ended with status ${status}: conv.c removed, so that no build uses it")
  endif()
  message(FATAL_ERROR "tabelsmid could not be run (${status}): conv.c removed, so that no build uses it")
endif()
