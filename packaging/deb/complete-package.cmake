# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the staged install before it
# packs the .deb: adds what Debian asks of a package's files and what a plain
# `cmake --install` has no need of.
#   - the manual page compressed with gzip -9n (no name or time in the
#     header, so the same sources make the same package);
#   - changelog.gz and copyright in the documentation folder, the copyright
#     file in Debian's machine-readable format, with the licence of LICENSE
#     (which it replaces there);
#   - the lintian override for the static link.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/${CPACK_TABELSMID_DOC_DIR}")

function(gzip_in_place file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip -9n ${file} failed: ${status}")
  endif()
endfunction()

gzip_in_place("${root}/${CPACK_TABELSMID_MAN_PAGE}")

# The newest entry of the changelog is the version being packaged.
file(STRINGS "${CPACK_TABELSMID_DEB_DIR}/changelog" newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^${CPACK_PACKAGE_NAME} \\(${CPACK_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "packaging/deb/changelog begins with \"${newest}\": "
                      "add an entry for ${CPACK_PACKAGE_VERSION} at its top")
endif()
configure_file("${CPACK_TABELSMID_DEB_DIR}/changelog" "${doc}/changelog" COPYONLY)
gzip_in_place("${doc}/changelog")

# copyright: the holder and the permission text of LICENSE, the latter in the
# format's continuation lines (a leading space; " ." for an empty line).
file(READ "${CPACK_RESOURCE_FILE_LICENSE}" licence)
if(NOT licence MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
  message(FATAL_ERROR "${CPACK_RESOURCE_FILE_LICENSE}: expected the MIT licence after a "
                      "copyright line; update packaging/deb/complete-package.cmake")
endif()
set(holder "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" licence_text "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " licence_text " ${licence_text}")
file(WRITE "${doc}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}

Files: *
Copyright: ${holder}
License: MIT
${licence_text}
")
file(REMOVE "${doc}/LICENSE")

configure_file("${CPACK_TABELSMID_DEB_DIR}/lintian-overrides"
               "${root}/share/lintian/overrides/${CPACK_PACKAGE_NAME}" COPYONLY)
