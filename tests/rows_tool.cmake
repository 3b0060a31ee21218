# tovrin-rows: the rows the window would list for a feed file or address, for the shell and the tests.
add_executable(tovrin-rows "${CMAKE_CURRENT_SOURCE_DIR}/tools/rows_tool.cpp")
target_link_libraries(tovrin-rows PRIVATE tovrin_feed)
target_include_directories(tovrin-rows PRIVATE "${PROJECT_SOURCE_DIR}")
foreach(test_target IN ITEMS tst_feed_corpus tst_rows_tool)
    add_dependencies(${test_target} tovrin-rows)
    target_compile_definitions(${test_target} PRIVATE TOVRIN_ROWS_TOOL="$<TARGET_FILE:tovrin-rows>")
endforeach()
