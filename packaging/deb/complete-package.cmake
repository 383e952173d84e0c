# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the staged install before it
# packs the .deb: adds what Debian asks of a package's files and what a plain
# `cmake --install` has no need of.
#   - the manual page compressed with gzip -9n (no name or time in the
#     header, so the same sources make the same package);
#   - changelog.gz, made from CHANGELOG.md, and copyright in the
#     documentation folder, the copyright file in Debian's machine-readable
#     format, with the licence of LICENSE (which it replaces there);
#   - the lintian override for the static link.
# Each file it adds is given mode 0644, and each folder 0755, here: a copy
# would keep the mode of its source, which is 0664 in a tree unpacked with
# umask 002, and a new file or folder gets the mode of the umask.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
include("${CPACK_TABELSMID_DEB_DIR}/debian-changelog.cmake")
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/${CPACK_TABELSMID_DOC_DIR}")

function(make_readable_by_all file)
  file(CHMOD "${file}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

function(gzip_in_place file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip -9n ${file} failed: ${status}")
  endif()
endfunction()

gzip_in_place("${root}/${CPACK_TABELSMID_MAN_PAGE}")

# The newest release of CHANGELOG.md must be the version being packaged.
tabelsmid_debian_changelog("${CPACK_TABELSMID_CHANGELOG}" "${CPACK_PACKAGE_NAME}"
                           "${CPACK_PACKAGE_VERSION}" "${CPACK_PACKAGE_CONTACT}" "${doc}/changelog")
make_readable_by_all("${doc}/changelog")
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
make_readable_by_all("${doc}/copyright")
file(REMOVE "${doc}/LICENSE")

set(overrides "${root}/share/lintian/overrides/${CPACK_PACKAGE_NAME}")
configure_file("${CPACK_TABELSMID_DEB_DIR}/lintian-overrides" "${overrides}" COPYONLY)
make_readable_by_all("${overrides}")
file(CHMOD_RECURSE "${root}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                                   GROUP_READ GROUP_EXECUTE
                                                   WORLD_READ WORLD_EXECUTE)
