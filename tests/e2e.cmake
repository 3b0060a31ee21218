# The end-to-end test: the real program, branded for the test, under its own X display.
find_package(X11)
if(NOT X11_FOUND OR NOT X11_Xkb_INCLUDE_PATH)
    message(STATUS "libX11 with XKB not found: the end-to-end test is left out")
    return()
endif()

enable_language(C)
add_executable(tovrin_bell_listener e2e/bell_listener.c)
target_link_libraries(tovrin_bell_listener PRIVATE X11::X11)
set_target_properties(tovrin_bell_listener PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

# The tests' notification server, which the program reaches on the display's own session bus.
add_executable(tovrin_notification_server tools/notification_server.cpp)
target_link_libraries(tovrin_notification_server PRIVATE tovrin_test_support)

set(e2e_program_dir "${CMAKE_BINARY_DIR}/e2e-program")
set(e2e_branding "${CMAKE_CURRENT_SOURCE_DIR}/e2e/branding.txt")
add_test(NAME e2e_build_program
    COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DBINARY_DIR=${e2e_program_dir}"
            "-DBRANDING=${e2e_branding}" "-DGENERATOR=${CMAKE_GENERATOR}" "-DBUILD_TYPE=${CMAKE_BUILD_TYPE}"
            -P "${CMAKE_CURRENT_SOURCE_DIR}/e2e/build_program.cmake")
set_tests_properties(e2e_build_program PROPERTIES FIXTURES_SETUP e2e_program TIMEOUT 1800)

add_test(NAME e2e
    COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_SOURCE_DIR}/e2e/run_e2e.py"
            --program "${e2e_program_dir}/tovrin" --branding "${e2e_branding}"
            --bell-listener "$<TARGET_FILE:tovrin_bell_listener>"
            --feed-server "${CMAKE_CURRENT_SOURCE_DIR}/support/loopback_server.py"
            --notification-server "$<TARGET_FILE:tovrin_notification_server>")
set_tests_properties(e2e PROPERTIES FIXTURES_REQUIRED e2e_program SKIP_RETURN_CODE 77 TIMEOUT 600)

# Minimise and restore every way, on openbox with trayer and on xfwm4 with xfce4-panel's
# StatusNotifierItem tray, and the window's AT-SPI tree.
add_test(NAME e2e_desktops
    COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_SOURCE_DIR}/e2e/run_e2e_desktops.py"
            --program "${e2e_program_dir}/tovrin"
            --feed-server "${CMAKE_CURRENT_SOURCE_DIR}/support/loopback_server.py"
            --notification-server "$<TARGET_FILE:tovrin_notification_server>"
            --icons "${PROJECT_SOURCE_DIR}/resources")
set_tests_properties(e2e_desktops PROPERTIES FIXTURES_REQUIRED e2e_program SKIP_RETURN_CODE 77 TIMEOUT 900)
# The window in light, dark and high-contrast themes, at a larger size and in a larger font.
add_test(NAME e2e_window
    COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_SOURCE_DIR}/e2e/run_e2e_window.py"
            --program "${e2e_program_dir}/tovrin"
            --feed-server "${CMAKE_CURRENT_SOURCE_DIR}/support/loopback_server.py")
set_tests_properties(e2e_window PROPERTIES FIXTURES_REQUIRED e2e_program SKIP_RETURN_CODE 77 TIMEOUT 600)
