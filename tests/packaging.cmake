# The desktop entry and the AppStream file validate, and the .deb puts everything in its place.
add_test(NAME desktop_entry_valid COMMAND desktop-file-validate "${PROJECT_SOURCE_DIR}/install/tovrin.desktop")
add_test(NAME metainfo_valid
    COMMAND appstreamcli validate --no-net "${PROJECT_SOURCE_DIR}/install/tovrin.metainfo.xml")
if(PROJECT_IS_TOP_LEVEL)
    add_test(NAME deb_package
        COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_SOURCE_DIR}/install/check_package.py"
                --build-dir "${CMAKE_BINARY_DIR}" --cpack "${CMAKE_CPACK_COMMAND}")
    set_tests_properties(deb_package PROPERTIES TIMEOUT 600)
endif()
