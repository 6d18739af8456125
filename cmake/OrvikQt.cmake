# The Qt side: the platform layer's Qt implementation, the program's windows (a library,
# so that the GUI tests can drive them) and the program itself.
find_package(Qt6 REQUIRED COMPONENTS Widgets WebEngineWidgets PrintSupport Svg Network DBus Test)

file(GLOB orvik_platform_qt_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/qt/*.cpp)
add_library(orvik_platform_qt STATIC ${orvik_platform_qt_sources})
set_target_properties(orvik_platform_qt PROPERTIES AUTOMOC ON)
target_link_libraries(orvik_platform_qt PUBLIC orvik_platform orvik_catalogue_qt orvik_content
                      Qt6::Widgets Qt6::WebEngineWidgets Qt6::PrintSupport Qt6::Svg Qt6::DBus)

file(GLOB orvik_app_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/app/*.cpp)
list(FILTER orvik_app_sources EXCLUDE REGEX "/main\\.cpp$")
file(GLOB_RECURSE orvik_resources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*.qrc)
add_library(orvik_app STATIC ${orvik_app_sources} ${orvik_resources})
set_target_properties(orvik_app PROPERTIES AUTOMOC ON AUTORCC ON)
target_link_libraries(orvik_app PUBLIC orvik_platform_qt Qt6::Network orvik_workspace orvik_options orvik_session orvik_browse orvik_net
                      orvik_view orvik_feeds orvik_content orvik_core orvik_xml)

add_executable(orvik-rss ${PROJECT_SOURCE_DIR}/src/app/main.cpp)
target_link_libraries(orvik-rss PRIVATE orvik_app)

# The help pages go beside the program, which opens help/index.html in its own directory.
file(GLOB_RECURSE orvik_help_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/help/*)
set(orvik_help_stamp ${CMAKE_CURRENT_BINARY_DIR}/help.stamp)
add_custom_command(OUTPUT ${orvik_help_stamp}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/resources/help
            ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/help
    COMMAND ${CMAKE_COMMAND} -E touch ${orvik_help_stamp}
    DEPENDS ${orvik_help_files})
add_custom_target(orvik_help DEPENDS ${orvik_help_stamp})
add_dependencies(orvik-rss orvik_help)

# GUI tests run with their own main (a QApplication on the offscreen platform).
file(GLOB orvik_gui_test_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/gui/*.cpp)
if(orvik_gui_test_sources)
    find_package(GTest REQUIRED)
    include(GoogleTest)
    add_executable(test_gui ${orvik_gui_test_sources})
    set_target_properties(test_gui PROPERTIES AUTOMOC ON)
    target_link_libraries(test_gui PRIVATE orvik_app Qt6::Test orvik_test_support
                          GTest::gmock GTest::gtest)
    target_compile_definitions(test_gui PRIVATE
        ORVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        ORVIK_TOOL_PATH="$<TARGET_FILE:orvik-tool>"
        ORVIK_PROGRAM_PATH="$<TARGET_FILE:orvik-rss>"
        ORVIK_LRELEASE_PATH="$<TARGET_FILE:Qt6::lrelease>")
    add_dependencies(test_gui orvik-rss orvik-tool)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
    target_link_libraries(test_gui PRIVATE PkgConfig::CPP_HTTPLIB)
    gtest_discover_tests(test_gui DISCOVERY_TIMEOUT 120
        TEST_FILTER "-OptionsCheckOnServer.*:SyncWindowOnServer.*"
        PROPERTIES LABELS gui ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    # These share the sync tests' Tiny Tiny RSS server (tests/support/ttrss).
    gtest_discover_tests(test_gui DISCOVERY_TIMEOUT 120
        TEST_FILTER "OptionsCheckOnServer.*:SyncWindowOnServer.*"
        PROPERTIES LABELS gui ENVIRONMENT "QT_QPA_PLATFORM=offscreen" RESOURCE_LOCK ttrss_server)
endif()

# The options dialog drawn page by page for docs/ (scripts/screenshot-sync-options).
add_executable(options_screenshot ${PROJECT_SOURCE_DIR}/bench/options_screenshot.cpp)
target_link_libraries(options_screenshot PRIVATE orvik_app)

# The window's timings with the real web engine (bench/bench_window.cpp).
if(TARGET PkgConfig::CPP_HTTPLIB)
    add_executable(bench_window ${PROJECT_SOURCE_DIR}/bench/bench_window.cpp
                                ${PROJECT_SOURCE_DIR}/bench/bench_data.cpp)
    target_include_directories(bench_window PRIVATE ${PROJECT_SOURCE_DIR}/bench)
    target_link_libraries(bench_window PRIVATE orvik_app PkgConfig::CPP_HTTPLIB)
    foreach(mode startup select close log long memory)
        add_test(NAME bench_window_${mode} COMMAND bench_window ${mode})
        set_tests_properties(bench_window_${mode} PROPERTIES LABELS bench)
    endforeach()
    # The bare web engine that bench_window memory compares the window with.
    add_executable(bench_bare_view ${PROJECT_SOURCE_DIR}/bench/bench_bare_view.cpp)
    target_link_libraries(bench_bare_view PRIVATE Qt6::WebEngineWidgets)
    add_dependencies(bench_window bench_bare_view)
    # The window during a sync for docs/ (scripts/screenshot-sync-options).
    add_executable(sync_status_screenshot
                   ${PROJECT_SOURCE_DIR}/bench/sync_status_screenshot.cpp)
    target_link_libraries(sync_status_screenshot PRIVATE orvik_app PkgConfig::CPP_HTTPLIB)
    # Subscribing by a site's address, a moved feed and the feeds needing attention, for docs/
    # (scripts/screenshot-discovery).
    add_executable(discovery_screenshot ${PROJECT_SOURCE_DIR}/bench/discovery_screenshot.cpp)
    target_link_libraries(discovery_screenshot PRIVATE orvik_app Qt6::Test PkgConfig::CPP_HTTPLIB)
endif()

# A notice sent to the desktop's notification service for docs/ (scripts/screenshot-notice).
add_executable(notice_screenshot ${PROJECT_SOURCE_DIR}/bench/notice_screenshot.cpp)
target_link_libraries(notice_screenshot PRIVATE orvik_browse orvik_platform_qt)
