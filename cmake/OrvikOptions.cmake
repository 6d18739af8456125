# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)

if(ORVIK_SANITIZE STREQUAL "address" OR ORVIK_SANITIZE STREQUAL "ON")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(ORVIK_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT ORVIK_SANITIZE STREQUAL "" AND NOT ORVIK_SANITIZE STREQUAL "OFF")
    message(FATAL_ERROR "ORVIK_SANITIZE must be address, thread or empty")
endif()
