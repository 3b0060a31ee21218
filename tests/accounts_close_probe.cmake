# A helper that the accounts dialog tests run as another user or under a file-size limit.
add_executable(accounts_close_probe "${CMAKE_CURRENT_SOURCE_DIR}/tools/accounts_close_probe.cpp")
target_link_libraries(accounts_close_probe PRIVATE tovrin_test_support)
add_dependencies(tst_accounts_dialog accounts_close_probe)
target_compile_definitions(tst_accounts_dialog PRIVATE ACCOUNTS_CLOSE_PROBE="$<TARGET_FILE:accounts_close_probe>")
