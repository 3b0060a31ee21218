# The list file under faults runs the accounts dialog probe killed mid-save and on a full disk.
add_dependencies(tst_list_file_faults accounts_close_probe)
target_compile_definitions(tst_list_file_faults PRIVATE ACCOUNTS_CLOSE_PROBE="$<TARGET_FILE:accounts_close_probe>")
