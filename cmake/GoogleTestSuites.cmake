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
#                    [FIXTURES_REQUIRED fixture...] [RESOURCE_LOCK lock])
# One CTest test per case of a GoogleTest program, each with a time bound
# (60 s unless given). A Windows program, the 64-bit twin, runs under 64-bit
# Wine in the tree's own prefix, and its cases are listed when the tests run,
# not when it is built.
#
# The Wine tests run side by side (ctest -j), all in the one prefix and Wine
# server. A suite that needs what they all share takes a lock for each of its
# cases (RESOURCE_LOCK), and no two cases holding one lock run at once:
#   desktop  the one desktop: a window shown on it takes the foreground and
#            covers the screen where another test clicks, keys go to the
#            foreground window, and the user's display and number settings
#            (HKCU\Control Panel: DPI, decimal separator) reach every program
#            started meanwhile. Every suite that shows a window, sends input
#            or changes those settings holds it.
# Those cases, one after the other, are the run's longest chain: they are
# started first (a COST above the others'), the rest fill the other slots.
function(velmaro_add_gtests target)
    cmake_parse_arguments(PARSE_ARGV 1 G "" "TIMEOUT;TEST_PREFIX;RESOURCE_LOCK" "FIXTURES_REQUIRED")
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
    if(G_RESOURCE_LOCK)
        list(APPEND properties RESOURCE_LOCK ${G_RESOURCE_LOCK} COST 100)
    endif()
    if(WIN32)
        set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tools/wine-run)
        list(APPEND options DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300)
        list(APPEND properties ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
    else()
        list(APPEND options DISCOVERY_TIMEOUT 60)
    endif()
    # Here, not only once: the discovery script's path is a variable of the
    # including directory, and callers live in many directories.
    include(GoogleTest)
    gtest_discover_tests(${target} ${options} PROPERTIES ${properties})
endfunction()

# velmaro_lock_gtests(LOCK lock... [PREFIX name] TESTS test...)
# A lock (above) for some cases of a suite whose others need none. Their
# names are known only once ctest has listed the suite's cases, so this runs
# in ctest, after the listing: call it after velmaro_add_gtests, in the same
# directory. A case not found fails every ctest run in this directory.
# PREFIX runs them in a Wine prefix and server of their own
# (wineprefix-<name>), for cases that change what every program in the
# prefix sees (its devices), which the lock alone would not keep from the
# unlocked cases.
function(velmaro_lock_gtests)
    cmake_parse_arguments(PARSE_ARGV 0 L "" "LOCK;PREFIX" "TESTS")
    string(MD5 id "${L_LOCK};${L_TESTS}")
    # LOCK may be a list of locks ("desktop;serial_ports"): all held.
    string(MAKE_C_IDENTIFIER "${L_LOCK}" name)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/velmaro_locks_${name}_${id}.cmake)
    string(REPLACE ";" " " tests "${L_TESTS}")
    set(properties "RESOURCE_LOCK \"${L_LOCK}\" COST 100")
    if(L_PREFIX)
        string(APPEND properties " ENVIRONMENT \"WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-${L_PREFIX}\"")
    endif()
    file(WRITE ${file} "set_tests_properties(${tests} PROPERTIES ${properties})\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
