# Run by cpack before it stages the package: configures and builds the program alone, in Release,
# into its own folder, so that the package is the same whatever the type and flags of the folder
# cpack runs in. The CPACK_TOVRIN_* values come from that folder's CPackConfig.cmake.
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${CPACK_TOVRIN_SOURCE_DIR}" -B "${CPACK_TOVRIN_RELEASE_DIR}"
                        -G "${CPACK_TOVRIN_GENERATOR}" ${CPACK_TOVRIN_RELEASE_SETTINGS}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${CPACK_TOVRIN_RELEASE_DIR}" --target tovrin
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
