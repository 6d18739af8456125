# libFuzzer targets beside the code they fuzz: src/<dir>/<name>.fuzz.cpp -> fuzz_<name>.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORVIK_FUZZ needs clang (CXX=clang++)")
endif()
file(GLOB_RECURSE fuzz_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.fuzz.cpp)
foreach(source ${fuzz_sources})
    get_filename_component(stem ${source} NAME)
    string(REPLACE ".fuzz.cpp" "" stem ${stem})
    add_executable(fuzz_${stem} ${source})
    target_compile_options(fuzz_${stem} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${stem} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${stem} PRIVATE orvik_content orvik_xml)
endforeach()

# The libraries under test need coverage instrumentation too, or the fuzzer only sees
# its own entry function.
foreach(library orvik_xml orvik_content)
    get_target_property(type ${library} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
        target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
endforeach()
