# One helper per kind of target: warnings, visibility and output folders are set here only.

set(LX_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)

if(LX_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(LX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# libFuzzer targets (tests/fuzz): everything is built with clang's fuzzer instrumentation and
# the sanitizers; only the fuzz_* targets link the fuzzer's main.
if(LX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "LX_FUZZ=ON needs clang: -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Adds the listed folders, in that order, or without arguments every direct sub-folder that has
# a CMakeLists.txt. A listed folder without one is a mistake in the list, not a folder to skip.
function(lx_add_subdirs)
    set(dirs ${ARGN})
    if(NOT dirs)
        file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
        list(SORT children)
        foreach(dir IN LISTS children)
            if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
                list(APPEND dirs ${dir})
            endif()
        endforeach()
    endif()
    foreach(dir IN LISTS dirs)
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
            message(FATAL_ERROR "lx_add_subdirs: ${CMAKE_CURRENT_SOURCE_DIR}/${dir} has no CMakeLists.txt")
        endif()
        add_subdirectory(${dir})
    endforeach()
endfunction()

# lx_exercise_modules(var): the exercise modules' targets, as exercises/CMakeLists.txt lists them.
function(lx_exercise_modules var)
    get_property(modules GLOBAL PROPERTY LX_EXERCISE_MODULES)
    if(NOT modules)
        message(FATAL_ERROR "lx_exercise_modules: exercises/ is not configured yet")
    endif()
    set(${var} ${modules} PARENT_SCOPE)
endfunction()

function(_lx_common target)
    target_compile_options(${target} PRIVATE ${LX_WARNINGS})
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
                               QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING)
    # Modules carry their own copy of every static library: nothing of it may leak out of them.
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Programs and modules an installation holds (not the stand-ins of tests/ and bench/): the
# target lx_programs builds only these, for scripts/demo.
function(_lx_installed target)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT folder MATCHES "^(tests|bench)(/|$)")
        set_property(GLOBAL APPEND PROPERTY LX_PROGRAMS ${target})
    endif()
endfunction()

# lx_add_library(name SOURCES ... [LIBS ...] [PUBLIC_DIR dir])
# A static library whose headers are reached from the source root: #include "platform/text/inifile.h".
function(lx_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    _lx_common(${name})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# lx_add_program(name SOURCES ... [LIBS ...])
function(lx_add_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    _lx_common(${name})
    _lx_installed(${name})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# lx_add_plugin(name SOURCES ... [LIBS ...]): a shared library named NAME.so without "lib".
function(lx_add_plugin name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
    _lx_common(${name})
    _lx_installed(${name})
    set_target_properties(${name} PROPERTIES PREFIX "")
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    # Unresolved symbols are a build error, not a load error at a pupil's desk.
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
endfunction()

# lx_add_test(name SOURCES ... [LIBS ...] [LABELS ...])
# GoogleTest binary with the shared main (QApplication on the offscreen platform).
function(lx_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${LX_WARNINGS})
    target_compile_definitions(${name} PRIVATE QT_NO_CAST_TO_ASCII
                               LX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
                               LX_BIN_DIR="${LX_BIN_DIR}"
                               LX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE lx_testmain ${ARG_LIBS})
    set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
    if(ARG_LABELS)
        list(APPEND props LABELS "${ARG_LABELS}")
    endif()
    # Rows carry their own readable names, so the names stay as the tests give them.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         PROPERTIES ${props})
endfunction()

# lx_add_bench(name SOURCES ... [LIBS ...])
function(lx_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${LX_WARNINGS})
    target_compile_definitions(${name} PRIVATE QT_NO_CAST_TO_ASCII LX_BIN_DIR="${LX_BIN_DIR}"
                               LX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()
