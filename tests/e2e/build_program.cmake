# Configures and builds the program alone, branded with another record, into its own folder.
# Run with -DSOURCE_DIR= -DBINARY_DIR= -DBRANDING= -DGENERATOR= -DBUILD_TYPE=.
if(NOT EXISTS "${BINARY_DIR}/CMakeCache.txt")
    execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${BINARY_DIR}" -G "${GENERATOR}"
                            "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}" "-DTOVRIN_BRANDING=${BRANDING}" -DTOVRIN_BUILD_TESTS=OFF
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BINARY_DIR}" --target tovrin COMMAND_ERROR_IS_FATAL ANY)
