# tabelsmid_generate(OUTPUT <dir>/conv.c PROLOGUE <file> HEADER <kruisdef.h>
#                    [LABEL <text>] [STRICT] [PREPROCESS] [FORMAT classic|gnu|msvc]
#                    [DEFINES <NAME>|<NAME>=<VALUE>...] [DEFINES_FROM <target>])
#
# At build time, and again whenever the header, the prologue, the tool or the
# tool's arguments change, writes the prologue (everything up to and
# including the opening of convFillTables) to OUTPUT and runs tabelsmid on
# HEADER in OUTPUT's directory, which appends the table statements and the
# closing line. The prologue is written afresh each time, so a second build
# gives the same conv.c. A HEADER or PROLOGUE that does not exist when the
# project is configured, and is not made by the build (the OUTPUT of a custom
# command declared before this call), is an error then, naming the file.
# When tabelsmid ends with a status other than 0, the build fails with its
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
#
# For a header with build options (#ifdef PRIO around some defines):
# PREPROCESS runs the tool with --preprocess, which reads the header as the C
# compiler does and converts what the compiler keeps, and the build's options
# go with it as -D: DEFINES gives them, in their order (generator expressions
# allowed); DEFINES_FROM <target> takes the compile definitions of that target
# (its COMPILE_DEFINITIONS with those of the directory and of the libraries
# it links, evaluated for the configuration built), before DEFINES, sorted
# and without repeats as CMake gives them to the compiler. The target may be
# declared after this call (all three need tabelsmid 1.06 or later). DEFINES
# and DEFINES_FROM need PREPROCESS or STRICT
# (with STRICT alone the options decide the check, and only a header whose
# every define the compiler keeps converts). The tool's arguments are written
# to a file beside OUTPUT (with file(GENERATE), rewritten only when they
# change) that OUTPUT depends on, so that a change of the options, of the
# configuration or of this call makes conv.c again with every generator. With
# a multi-configuration generator (Visual Studio, Xcode, Ninja Multi-Config)
# and options, the tool runs at every build, for the configuration built, and
# OUTPUT is rewritten only when its text changes.
cmake_minimum_required(VERSION 3.17)

function(tabelsmid_generate)
  cmake_parse_arguments(PARSE_ARGV 0 arg "STRICT;PREPROCESS"
                        "OUTPUT;PROLOGUE;HEADER;LABEL;FORMAT;DEFINES_FROM" "DEFINES")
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
  # The build's options: the tool takes -D only where it reads the header as
  # the compiler does, and a plain conversion reads every define whatever
  # the options say.
  foreach(given DEFINES DEFINES_FROM)
    if(DEFINED arg_${given} AND NOT arg_PREPROCESS AND NOT arg_STRICT)
      message(FATAL_ERROR "tabelsmid_generate: ${given} needs PREPROCESS (or STRICT): "
                          "without them the tool converts every define, whatever the options say")
    endif()
  endforeach()
  if("DEFINES_FROM" IN_LIST arg_KEYWORDS_MISSING_VALUES)
    message(FATAL_ERROR "tabelsmid_generate: DEFINES_FROM names a target")
  endif()
  foreach(definition IN LISTS arg_DEFINES)
    # A name as the compiler takes it after -D; generator expressions are
    # evaluated at generate time, and the tool judges what they give.
    if(NOT definition MATCHES "^[A-Za-z_][A-Za-z0-9_]*(=|$)" AND NOT definition MATCHES "\\$<")
      message(FATAL_ERROR "tabelsmid_generate: DEFINES takes NAME or NAME=VALUE, not ${definition}")
    endif()
  endforeach()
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

  # The tool's arguments, as a script that the build step includes: make
  # reruns a rule when a file it depends on is newer, never because its
  # command line changed, so conv.c depends on this file, which
  # file(GENERATE) rewrites only when its text changes. Bracket arguments
  # take any text of a definition as it stands.
  set(options)
  if(arg_STRICT)
    list(APPEND options --strict)
  endif()
  if(arg_PREPROCESS)
    list(APPEND options --preprocess)
  endif()
  list(APPEND options "--format=${arg_FORMAT}")
  set(target_definitions)
  if(arg_DEFINES_FROM)
    set(target_definitions "$<TARGET_PROPERTY:${arg_DEFINES_FROM},COMPILE_DEFINITIONS>")
  endif()
  set(b "[==========[")  # no definition holds ]==========]
  set(e "]==========]")
  string(CONCAT arguments
         "# The arguments of tabelsmid for ${output}, made by tabelsmid_generate().\n"
         "set(options ${b}${options}${e})\n"
         "set(target_definitions ${b}${target_definitions}${e})\n"
         "set(definitions ${b}${arg_DEFINES}${e})\n"
         "set(header ${b}${header}${e})\n"
         "set(label ${b}${arg_LABEL}${e})\n")
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  set(arguments_file "${output}-tabelsmid.cmake")
  set(always)
  set(byproducts)
  set(only_if_changed OFF)
  if(multi_config AND (DEFINED arg_DEFINES OR arg_DEFINES_FROM))
    # One conv.c for every configuration, whose options may differ: the file
    # of each configuration's arguments cannot tell whether conv.c was last
    # made for another one, so the tool runs at every build.
    set(arguments_file "${output}-tabelsmid-$<CONFIG>.cmake")
    set(always "${output}-tabelsmid-always")
    set_source_files_properties("${always}" PROPERTIES SYMBOLIC TRUE)
    set(only_if_changed ON)
    # A byproduct (the tool's own conv.c, in a folder of its own) makes
    # Ninja look again at OUTPUT's time: what depends on an unchanged
    # conv.c is not built again.
    set(byproducts BYPRODUCTS "${output}-tabelsmid-work/conv.c")
  endif()
  file(GENERATE OUTPUT "${arguments_file}" CONTENT "${arguments}")

  set(run_script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/tabelsmidGenerateRun.cmake")
  set(depends "${header}" "${prologue}" "${run_script}" "${arguments_file}"
              "$<TARGET_FILE:tabelsmid::tabelsmid>")
  get_target_property(tool_target tabelsmid::tabelsmid ALIASED_TARGET)
  if(tool_target)  # built in this project: build the tool first
    list(APPEND depends ${tool_target})
  endif()
  add_custom_command(
    OUTPUT "${output}" ${always}
    ${byproducts}
    COMMAND "${CMAKE_COMMAND}" "-DTOOL=$<TARGET_FILE:tabelsmid::tabelsmid>"
            "-DPROLOGUE=${prologue}" "-DOUTPUT=${output}" "-DARGUMENTS=${arguments_file}"
            "-DONLY_IF_CHANGED=${only_if_changed}" -P "${run_script}"
    DEPENDS ${depends}
    COMMENT "Generating ${output} from ${header} with tabelsmid"
    VERBATIM)
endfunction()
