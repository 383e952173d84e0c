# Run by cpack (CPACK_INSTALL_SCRIPTS) before it installs the project into
# its staging folder: builds the targets that the install rules take, and
# only those. The project sets CMAKE_SKIP_INSTALL_ALL_DEPENDENCY, so cpack's
# own build step (the target preinstall) no longer builds everything, which
# in a tree configured with its tests meant the whole test suite.
#   CPACK_TABELSMID_CMAKE          the cmake that configured the build
#   CPACK_TABELSMID_BUILD_DIR      the build folder
#   CPACK_TABELSMID_BUILD_TARGETS  the targets whose files are installed
#   CPACK_BUILD_CONFIG             cpack -C CONFIG, for a multi-configuration build
set(config)
if(CPACK_BUILD_CONFIG)
  set(config --config "${CPACK_BUILD_CONFIG}")
endif()
execute_process(COMMAND "${CPACK_TABELSMID_CMAKE}" --build "${CPACK_TABELSMID_BUILD_DIR}"
                        --target ${CPACK_TABELSMID_BUILD_TARGETS} ${config}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building ${CPACK_TABELSMID_BUILD_TARGETS} for the package failed: ${status}")
endif()
