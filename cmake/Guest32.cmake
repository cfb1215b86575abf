# Runs i686 programs for real: in 32-bit Wine inside an emulated 32-bit Debian
# guest (tools/guest32). One fixture test boots the guest once and runs every
# registered program; each program then has a test of its own that prints its
# output and passes on exit code 0. When Debian's mirror cannot be reached to
# build the guest, all of them report SKIPPED with that reason. The image lives
# in a machine-wide cache ($VELMARO_GUEST32_CACHE, default
# /var/cache/velmaro-guest32); the build tree keeps only each run's results.
#
#   velmaro_add_guest32_test(NAME <test> PROGRAM <target-or-path>
#                            [FOLDER <dir>] [TIMEOUT <seconds>] [SHARDS <n>]
#                            [ARGS ...] [SETUP <fixture> ...])
#
# FOLDER (default: the program's own folder) is copied whole into the guest,
# sub-folders kept; PROGRAM must lie inside it. SETUP names fixtures that must
# have run before the session copies the folders (a file the tests make).
# SHARDS splits a long GoogleTest program into up to n parts that the guest's
# lanes run side by side (gtest's GTEST_TOTAL_SHARDS); TIMEOUT bounds each part.

# Cached, not plain variables: the session test is added in the top directory,
# which may not be the one that included this file.
get_filename_component(_velmaro_guest32_tools ${CMAKE_CURRENT_LIST_DIR}/../tools/guest32 ABSOLUTE)
set(VELMARO_GUEST32_TOOLS ${_velmaro_guest32_tools} CACHE INTERNAL "")
# Every suite in one session, its programs in lanes side by side: a
# hang still ends within the hour CI allows the guest, on one CPU too.
set(VELMARO_GUEST32_SESSION_TIMEOUT 2700 CACHE STRING
    "Seconds the whole guest session may take, image build excluded")
set(VELMARO_GUEST32_RESULTS ${CMAKE_BINARY_DIR}/guest32/results CACHE INTERNAL "")

find_program(VELMARO_BASH bash REQUIRED)

function(velmaro_add_guest32_test)
    cmake_parse_arguments(PARSE_ARGV 0 G "" "NAME;PROGRAM;FOLDER;TIMEOUT;SHARDS" "ARGS;SETUP")
    if(NOT G_NAME OR NOT G_PROGRAM)
        message(FATAL_ERROR "velmaro_add_guest32_test needs NAME and PROGRAM")
    endif()
    if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
        message(FATAL_ERROR "velmaro_add_guest32_test(${G_NAME}): the guest runs 32-bit programs only")
    endif()
    if(NOT G_TIMEOUT)
        set(G_TIMEOUT 300)
    endif()
    if(NOT G_SHARDS)
        set(G_SHARDS 1)
    endif()
    if(TARGET ${G_PROGRAM})
        set(program $<TARGET_FILE:${G_PROGRAM}>)
        set(default_folder $<TARGET_FILE_DIR:${G_PROGRAM}>)
    else()
        get_filename_component(program ${G_PROGRAM} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
        get_filename_component(default_folder ${program} DIRECTORY)
    endif()
    if(G_FOLDER)
        get_filename_component(folder ${G_FOLDER} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
    else()
        set(folder ${default_folder})
    endif()

    set(job "name=${G_NAME}\nfolder=${folder}\nprogram=${program}\ntimeout=${G_TIMEOUT}\nshards=${G_SHARDS}\n")
    foreach(arg IN LISTS G_ARGS)
        string(APPEND job "arg=${arg}\n")
    endforeach()
    set(jobfile ${CMAKE_BINARY_DIR}/guest32/jobs/${G_NAME}.job)
    file(GENERATE OUTPUT ${jobfile} CONTENT "${job}")
    set_property(GLOBAL APPEND PROPERTY VELMARO_GUEST32_JOBS ${jobfile})
    set_property(GLOBAL APPEND PROPERTY VELMARO_GUEST32_SETUP ${G_SETUP})

    add_test(NAME ${G_NAME}
        COMMAND ${VELMARO_BASH} ${VELMARO_GUEST32_TOOLS}/report.sh ${VELMARO_GUEST32_RESULTS} ${G_NAME})
    set_tests_properties(${G_NAME} PROPERTIES
        FIXTURES_REQUIRED guest32 SKIP_RETURN_CODE 77 LABELS guest32 TIMEOUT 60)

    # The session test is added once, after every program has been registered.
    get_property(deferred GLOBAL PROPERTY VELMARO_GUEST32_DEFERRED)
    if(NOT deferred)
        set_property(GLOBAL PROPERTY VELMARO_GUEST32_DEFERRED TRUE)
        cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _velmaro_guest32_session)
    endif()
endfunction()

function(_velmaro_guest32_session)
    get_property(jobs GLOBAL PROPERTY VELMARO_GUEST32_JOBS)
    get_property(setup GLOBAL PROPERTY VELMARO_GUEST32_SETUP)
    add_test(NAME guest32_session
        COMMAND ${VELMARO_BASH} ${VELMARO_GUEST32_TOOLS}/run.sh
            --out ${VELMARO_GUEST32_RESULTS}
            --timeout ${VELMARO_GUEST32_SESSION_TIMEOUT} ${jobs})
    # Room for building the image on a fresh machine on top of the session.
    math(EXPR limit "${VELMARO_GUEST32_SESSION_TIMEOUT} + 2400")
    set_tests_properties(guest32_session PROPERTIES
        FIXTURES_SETUP guest32 SKIP_RETURN_CODE 77 LABELS guest32 TIMEOUT ${limit})
    if(setup)
        set_tests_properties(guest32_session PROPERTIES FIXTURES_REQUIRED "${setup}")
    endif()
    # The image cache's own test, with a stand-in builder: seconds, no guest,
    # so not labelled guest32 and part of the quick run.
    add_test(NAME guest32_cache COMMAND ${VELMARO_BASH} ${VELMARO_GUEST32_TOOLS}/cache-test.sh)
    set_tests_properties(guest32_cache PROPERTIES TIMEOUT 120)
    # run.sh's bounded boot, against a stand-in qemu.
    add_test(NAME guest32_boot COMMAND ${VELMARO_BASH} ${VELMARO_GUEST32_TOOLS}/boot-test.sh)
    set_tests_properties(guest32_boot PROPERTIES TIMEOUT 120)
    # session.sh's joining of a split job's shards, over made-up results.
    add_test(NAME guest32_shards COMMAND ${VELMARO_BASH} ${VELMARO_GUEST32_TOOLS}/shards-test.sh)
    set_tests_properties(guest32_shards PROPERTIES TIMEOUT 60)
endfunction()
