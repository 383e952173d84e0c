# The Debian changelog of the package, made from CHANGELOG.md: each release's
# heading "## VERSION - YYYY-MM-DD HH:MM" (UTC) becomes an entry
# "PACKAGE (VERSION) unstable; urgency=medium" with the maintainer line and
# the date as Debian writes it; each item "- text" becomes "  * text", its
# continuation lines (indented by two spaces) stay indented under it.
# Included by complete-package.cmake; on its own, for the tests:
#   cmake -DCHANGELOG=CHANGELOG.md -DPACKAGE=tabelsmid -DVERSION=1.05
#         -DCONTACT="name <address>" -DOUTPUT=changelog -P debian-changelog.cmake
# Fails, saying why, when the newest release is not VERSION, when releases
# are not newest first, or on a line it cannot place.
cmake_minimum_required(VERSION 3.17)

# "Sat, 12 Dec 2026 12:00:00 +0000" for the date and time given.
function(tabelsmid_debian_date result year month day hour minute)
  # Sakamoto's day of the week: 0 is Sunday; January and February count as
  # months of the year before.
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR month_index "${month} - 1")
  list(GET offsets ${month_index} offset)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday_name)
  list(GET months ${month_index} month_name)
  if(day LESS 10)
    set(day "0${day}")
  endif()
  set(${result} "${weekday_name}, ${day} ${month_name} ${year} ${hour}:${minute}:00 +0000"
      PARENT_SCOPE)
endfunction()

function(tabelsmid_debian_changelog markdown package version contact output)
  file(READ "${markdown}" text)
  set(heading_pattern
      "^## ([0-9][0-9.]*) - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9]) ([0-9][0-9]):([0-9][0-9])$")
  set(result "")
  set(trailer "")        # the maintainer line that closes the entry being written
  set(previous_time "")  # the time of the release above, to keep them in order
  set(line_number 0)
  while(NOT text STREQUAL "")
    string(FIND "${text}" "\n" end)
    if(end EQUAL -1)
      set(line "${text}")
      set(text "")
    else()
      string(SUBSTRING "${text}" 0 ${end} line)
      math(EXPR rest "${end} + 1")
      string(SUBSTRING "${text}" ${rest} -1 text)
    endif()
    math(EXPR line_number "${line_number} + 1")
    set(where "${markdown}:${line_number}")
    string(REPLACE "`" "" line "${line}")  # Markdown's code spans read as plain text

    if(line MATCHES "${heading_pattern}")
      set(release ${CMAKE_MATCH_1})
      set(time "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4} ${CMAKE_MATCH_5}:${CMAKE_MATCH_6}")
      # math() would read 08 and 09 as octal: 1MM - 100 is MM in decimal.
      math(EXPR month "1${CMAKE_MATCH_3} - 100")
      math(EXPR day "1${CMAKE_MATCH_4} - 100")
      if(month LESS 1 OR month GREATER 12 OR day LESS 1 OR day GREATER 31)
        message(FATAL_ERROR "${where}: no such date in \"${line}\"")
      endif()
      if(result STREQUAL "")
        if(NOT release STREQUAL version)
          message(FATAL_ERROR "${where}: the newest release is ${release}, the project's "
                              "version ${version}: add a heading for ${version} at the top")
        endif()
      elseif(NOT previous_time STRGREATER time)
        message(FATAL_ERROR "${where}: release ${release} (${time}) is not older than the "
                            "one above it (${previous_time}): newest first")
      endif()
      if(NOT result STREQUAL "" AND items EQUAL 0)
        message(FATAL_ERROR "${where}: the release above ${release} lists no change")
      endif()
      set(previous_time "${time}")
      tabelsmid_debian_date(date ${CMAKE_MATCH_2} ${month} ${day} ${CMAKE_MATCH_5} ${CMAKE_MATCH_6})
      string(APPEND result "${trailer}${package} (${release}) unstable; urgency=medium\n\n")
      set(trailer "\n -- ${contact}  ${date}\n\n")
      set(items 0)
    elseif(result STREQUAL "")
      # The title and the introduction above the first release.
    elseif(line MATCHES "^- (.+)$")
      string(APPEND result "  * ${CMAKE_MATCH_1}\n")
      math(EXPR items "${items} + 1")
    elseif(line MATCHES "^  ([^ ].*)$" AND items GREATER 0)
      string(APPEND result "    ${CMAKE_MATCH_1}\n")
    elseif(NOT line STREQUAL "")
      message(FATAL_ERROR "${where}: neither a release heading, an item (\"- \") nor its "
                          "continuation (two spaces): \"${line}\"")
    endif()
    string(LENGTH "${line}" length)
    if(NOT result STREQUAL "" AND length GREATER 78)
      message(FATAL_ERROR "${where}: longer than 78 characters, too long for Debian's "
                          "changelog once indented")
    endif()
  endwhile()
  if(result STREQUAL "")
    message(FATAL_ERROR "${markdown} has no release heading \"## VERSION - YYYY-MM-DD HH:MM\"")
  elseif(items EQUAL 0)
    message(FATAL_ERROR "${markdown}: the last release lists no change")
  endif()
  string(REGEX REPLACE "\n+$" "\n" trailer "${trailer}")
  file(WRITE "${output}" "${result}${trailer}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  tabelsmid_debian_changelog("${CHANGELOG}" "${PACKAGE}" "${VERSION}" "${CONTACT}" "${OUTPUT}")
endif()
