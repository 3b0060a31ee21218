# tovrin-rows: the rows the window would list for a feed file or address, for the shell and the corpus test.
add_executable(tovrin-rows "${CMAKE_CURRENT_SOURCE_DIR}/tools/rows_tool.cpp")
target_link_libraries(tovrin-rows PRIVATE tovrin_core)
if(TARGET tst_feed_corpus)
    add_dependencies(tst_feed_corpus tovrin-rows)
    target_compile_definitions(tst_feed_corpus PRIVATE TOVRIN_ROWS_TOOL="$<TARGET_FILE:tovrin-rows>")
endif()
