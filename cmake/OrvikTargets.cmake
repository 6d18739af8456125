# orvik_library(name dir deps...): a static library of the .cpp files directly in dir
# (fuzz targets, *.fuzz.cpp, are left out); an interface library while dir has none.
function(orvik_library name dir)
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "\\.fuzz\\.cpp$")
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} PUBLIC ${ARGN})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARGN})
    endif()
endfunction()

function(orvik_tool name dir)
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()

# orvik_test(name dir deps...): one GoogleTest program of the .cpp files in dir.
function(orvik_test name dir)
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARGN} orvik_test_support GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        ORVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        ORVIK_TOOL_PATH="$<TARGET_FILE:orvik-tool>")
    add_dependencies(${name} orvik-tool)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS unit ENVIRONMENT "TZ=UTC")
endfunction()
