# The replay of saved fuzz inputs runs the fuzz targets' own checks.
target_link_libraries(tst_fuzz_regressions PRIVATE tovrin_properties)
