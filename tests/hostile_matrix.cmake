# Measured runs start the program under a small helper, so that the peak memory counted is the
# program's own and not that of the test process it came from.
add_executable(peak_memory "${CMAKE_CURRENT_SOURCE_DIR}/tools/peak_memory.cpp")
add_dependencies(tovrin_test_support peak_memory)
target_compile_definitions(tovrin_test_support PRIVATE TOVRIN_PEAK_MEMORY_TOOL="$<TARGET_FILE:peak_memory>")

# The hostile matrix measures the rows tool's memory on huge answers.
add_dependencies(tst_hostile_matrix tovrin-rows)
target_compile_definitions(tst_hostile_matrix PRIVATE TOVRIN_ROWS_TOOL="$<TARGET_FILE:tovrin-rows>")
