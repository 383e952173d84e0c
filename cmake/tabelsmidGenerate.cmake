# tabelsmid_generate(OUTPUT <dir>/conv.c PROLOGUE <file> HEADER <kruisdef.h>
#                    [LABEL <text>] [STRICT] [FORMAT classic|gnu|msvc])
#
# At build time, and again whenever the header, the prologue or the tool
# change, writes the prologue (everything up to and including the opening of
# convFillTables) to OUTPUT and runs tabelsmid on HEADER in OUTPUT's
# directory, which appends the table statements and the closing line. The
# prologue is written afresh each time, so a second build gives the same
# conv.c. A HEADER or PROLOGUE that does not exist when the project is
# configured, and is not made by the build (the OUTPUT of a custom command
# declared before this call), is an error then, naming the file. When
# tabelsmid ends with a status other than 0, the build fails with its
# messages and a last line that says OUTPUT was removed, so that no build
# compiles a conv.c that lacks tables. LABEL names the output in the tool's
# messages (default CONV.C). With STRICT the tool runs with --strict:
# a header with a signal group, detector or index given twice, or a define
# that is never read, fails the build before conv.c is made (needs tabelsmid
# 1.04 or later). FORMAT chooses the form of the tool's messages, so that the
# IDE or editor of the build can jump to them: without it, msvc when the
# generator is Visual Studio or the compiler is MSVC, otherwise gnu (needs
# tabelsmid 1.05 or later). Relative paths are taken from the current
# source directory, OUTPUT's from the current binary directory.
cmake_minimum_required(VERSION 3.17)

function(tabelsmid_generate)
  cmake_parse_arguments(PARSE_ARGV 0 arg "STRICT" "OUTPUT;PROLOGUE;HEADER;LABEL;FORMAT" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tabelsmid_generate: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  foreach(required OUTPUT PROLOGUE HEADER)
    if(NOT arg_${required})
      message(FATAL_ERROR "tabelsmid_generate: ${required} is required")
    endif()
  endforeach()
  get_filename_component(output_name "${arg_OUTPUT}" NAME)
  if(NOT output_name STREQUAL "conv.c")
    message(FATAL_ERROR "tabelsmid_generate: OUTPUT must name a file conv.c "
                        "(the tool always writes conv.c in its working directory)")
  endif()
  if(NOT DEFINED arg_LABEL)
    set(arg_LABEL CONV.C)
  endif()
  if(NOT DEFINED arg_FORMAT)
    # The form that the IDE of this build reads.
    if(CMAKE_GENERATOR MATCHES "Visual Studio" OR CMAKE_C_COMPILER_ID STREQUAL "MSVC"
       OR CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
      set(arg_FORMAT msvc)
    else()
      set(arg_FORMAT gnu)
    endif()
  elseif(NOT arg_FORMAT MATCHES "^(classic|gnu|msvc)$")
    message(FATAL_ERROR "tabelsmid_generate: FORMAT is classic, gnu or msvc, not ${arg_FORMAT}")
  endif()
  get_filename_component(output "${arg_OUTPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  get_filename_component(prologue "${arg_PROLOGUE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(header "${arg_HEADER}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  # A misspelt name fails here, with the name, and not at build time with
  # "No rule to make target".
  foreach(input HEADER PROLOGUE)
    string(TOLOWER ${input} variable)
    set(path "${${variable}}")
    if(IS_DIRECTORY "${path}")
      message(FATAL_ERROR "tabelsmid_generate: ${input} ${path} is a folder, not a file")
    endif()
    get_source_file_property(made_by_the_build "${path}" GENERATED)
    if(NOT EXISTS "${path}" AND NOT made_by_the_build)
      message(FATAL_ERROR "tabelsmid_generate: ${input} ${path} does not exist")
    endif()
  endforeach()

  set(run_script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/tabelsmidGenerateRun.cmake")
  set(depends "${header}" "${prologue}" "${run_script}" "$<TARGET_FILE:tabelsmid::tabelsmid>")
  get_target_property(tool_target tabelsmid::tabelsmid ALIASED_TARGET)
  if(tool_target)  # built in this project: build the tool first
    list(APPEND depends ${tool_target})
  endif()
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DTOOL=$<TARGET_FILE:tabelsmid::tabelsmid>" "-DHEADER=${header}"
            "-DPROLOGUE=${prologue}" "-DOUTPUT=${output}" "-DLABEL=${arg_LABEL}"
            "-DSTRICT=${arg_STRICT}" "-DFORMAT=${arg_FORMAT}" -P "${run_script}"
    DEPENDS ${depends}
    COMMENT "Generating ${output} from ${header} with tabelsmid"
    VERBATIM)
endfunction()
