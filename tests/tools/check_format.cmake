file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/common/*.cpp" "${SOURCE_DIR}/common/*.h" "${SOURCE_DIR}/feed/*.cpp" "${SOURCE_DIR}/feed/*.h" "${SOURCE_DIR}/text/*.cpp" "${SOURCE_DIR}/text/*.h" "${SOURCE_DIR}/web/*.cpp" "${SOURCE_DIR}/web/*.h"
    "${SOURCE_DIR}/reader/*.cpp" "${SOURCE_DIR}/reader/*.h" "${SOURCE_DIR}/window/*.cpp" "${SOURCE_DIR}/window/*.h"
    "${SOURCE_DIR}/accounts/*.cpp" "${SOURCE_DIR}/accounts/*.h" "${SOURCE_DIR}/tests/*.cpp" "${SOURCE_DIR}/tests/*.h"
    "${SOURCE_DIR}/bench/*.cpp" "${SOURCE_DIR}/bench/*.h" "${SOURCE_DIR}/fuzz/*.cpp" "${SOURCE_DIR}/fuzz/*.h")
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${sources}
    WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Run clang-format -i on the files named above")
endif()
