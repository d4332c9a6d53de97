find_package(Qt6 REQUIRED COMPONENTS Test)

# Qt Test programs that drive real engine pages served on 127.0.0.1.
add_library(orvane_gui_test_support STATIC
    support/httpserver.cpp support/httpserver.h
    support/pty.cpp support/pty.h
    support/guitest.h)
target_include_directories(orvane_gui_test_support PUBLIC
    ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/gui)
target_link_libraries(orvane_gui_test_support PUBLIC orvane_gui Qt6::Test Qt6::Network
    PRIVATE orvane_warnings)

function(orvane_add_gui_test name)
    add_executable(${name} gui/${name}.cpp)
    target_link_libraries(${name} PRIVATE orvane_gui_test_support orvane_warnings)
    target_compile_definitions(${name} PRIVATE
        ORVANE_EXECUTABLE="$<TARGET_FILE:orvane>")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.webenginecontext.debug=false"
        TIMEOUT 300 RUN_SERIAL TRUE)
endfunction()

orvane_add_gui_test(tst_pagebridge)
orvane_add_gui_test(tst_mainwindow)
orvane_add_gui_test(tst_shellprocess)
# Downloads, printing and PDF.
orvane_add_gui_test(tst_downloads)
# Developer and maintenance tools; the maintenance socket is reached with orvane-msg too.
orvane_add_gui_test(tst_devtools)
orvane_add_gui_test(tst_maintenance)
target_compile_definitions(tst_maintenance PRIVATE
    ORVANE_MSG_EXECUTABLE="$<TARGET_FILE:orvane-msg>")
add_dependencies(tst_maintenance orvane-msg)
# Preferences, custom request header and header capture.
orvane_add_gui_test(tst_preferences)
orvane_add_gui_test(tst_headers)
