# Shared helpers for the project's targets. Each folder's CMakeLists.txt states only its name and
# what it links; the sources are the folder's own files, so adding a class needs no CMake edit.

set(QOR_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
# CI builds treat every warning as an error: CI sets CI in the environment (CI=true), .ci/run
# sets QOR_WERROR; a developer's build only warns.
option(QOR_WERROR "Treat compiler warnings as errors" OFF)
if(QOR_WERROR OR "$ENV{QOR_WERROR}" MATCHES "^(1|ON|on|true|TRUE)$"
   OR "$ENV{CI}" MATCHES "^(1|true|TRUE|yes)$")
    list(APPEND QOR_WARNINGS -Werror)
endif()

# Adds every child folder of the current source folder that has a CMakeLists.txt.
function(qor_add_child_folders)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
        ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
           AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# qor_platform_library(<name> [DEPS <targets>...] [SYSTEM_LIBS <libs>...])
# A stand-in for one sibling framework library: platform/<name>/include/<name>/*.h and
# platform/<name>/src/*.cpp, built as the shared library lib<name>.so.
function(qor_platform_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;SYSTEM_LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
    add_library(${name} SHARED ${sources})
    add_library(QOR::${name} ALIAS ${name})
    target_include_directories(${name} PUBLIC
        $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    target_compile_options(${name} PRIVATE ${QOR_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_SYSTEM_LIBS})
    # Installed side by side: each library finds its siblings in its own folder.
    set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${name} EXPORT QORVDNCoreTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
    set_property(GLOBAL APPEND PROPERTY QOR_PLATFORM_LIBRARIES ${name})
endfunction()

# qor_test_suite(<name> [SOURCES <files>...] [LIBS <targets>...] [LABELS <labels>...])
# One GoogleTest executable; without SOURCES it takes every .cpp file of the current folder.
# LABELS are given to each of its tests (ctest -L selects them).
function(qor_test_suite name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT ARG_SOURCES)
        file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    endif()
    # Every suite resets the process-wide state after each test; a suite on the library resets
    # the library's too.
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/StateResetListener.cpp)
    if("QORVDNCoreInternal" IN_LIST ARG_LIBS OR "vdnhost_parts" IN_LIST ARG_LIBS)
        target_compile_definitions(${name} PRIVATE QOR_TEST_LINKS_LIBRARY)
    endif()
    target_compile_options(${name} PRIVATE ${QOR_WARNINGS})
    target_compile_definitions(${name} PRIVATE
        QOR_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
        QOR_LIBRARY_DIR="${CMAKE_LIBRARY_OUTPUT_DIRECTORY}")
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    set(properties TIMEOUT 300)
    if(ARG_LABELS)
        list(APPEND properties LABELS "${ARG_LABELS}")
    endif()
    gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
