# GoogleTest, built once per tree from the system's sources (tools/install-deps
# installs them), and every GoogleTest program registered the same way.
if(NOT TARGET gtest)
    if(WIN32)
        set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

# velmaro_add_gtests(target [TIMEOUT seconds] [TEST_PREFIX prefix]
#                    [FIXTURES_REQUIRED fixture...])
# One CTest test per case of a GoogleTest program, each with a time bound
# (60 s unless given). A Windows program, the 64-bit twin, runs under 64-bit
# Wine in the tree's own prefix, and its cases are listed when the tests run,
# not when it is built.
function(velmaro_add_gtests target)
    cmake_parse_arguments(PARSE_ARGV 1 G "" "TIMEOUT;TEST_PREFIX" "FIXTURES_REQUIRED")
    if(NOT G_TIMEOUT)
        set(G_TIMEOUT 60)
    endif()
    set(options)
    set(properties TIMEOUT ${G_TIMEOUT})
    if(G_TEST_PREFIX)
        list(APPEND options TEST_PREFIX ${G_TEST_PREFIX})
    endif()
    if(G_FIXTURES_REQUIRED)
        list(APPEND properties FIXTURES_REQUIRED ${G_FIXTURES_REQUIRED})
    endif()
    if(WIN32)
        set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tools/wine-run)
        list(APPEND options DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300)
        # Windows under one Xvfb take focus from each other: one at a time.
        list(APPEND properties RUN_SERIAL TRUE ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
    else()
        list(APPEND options DISCOVERY_TIMEOUT 60)
    endif()
    # Here, not only once: the discovery script's path is a variable of the
    # including directory, and callers live in many directories.
    include(GoogleTest)
    gtest_discover_tests(${target} ${options} PROPERTIES ${properties})
endfunction()
