# A compiler cache kept per machine, as the guest image is: a second clone, or
# a fresh build tree, compiles only what it changed. Used when Debian's ccache
# is installed (tools/install-deps installs it); nothing changes without it.
# The cache lives in VELMARO_CCACHE_DIR (default /var/cache/velmaro-ccache, or
# $VELMARO_CCACHE_DIR), ccache's own per-user folder when that cannot be written.
# Paths are hashed relative to the source tree, so clones share their objects.
find_program(VELMARO_CCACHE ccache)
if(NOT DEFINED VELMARO_CCACHE_DIR)
    if(DEFINED ENV{VELMARO_CCACHE_DIR})
        set(default_dir $ENV{VELMARO_CCACHE_DIR})
    else()
        set(default_dir /var/cache/velmaro-ccache)
    endif()
    set(VELMARO_CCACHE_DIR ${default_dir} CACHE PATH "The machine's compiler cache folder")
endif()
if(VELMARO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT CMAKE_C_COMPILER_LAUNCHER)
    set(launcher env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true)
    # Not file(): a folder this user may not write is no error here.
    execute_process(COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMARO_CCACHE_DIR}
                    RESULT_VARIABLE made OUTPUT_QUIET ERROR_QUIET)
    set(probe ${VELMARO_CCACHE_DIR}/.velmaro-probe)
    execute_process(COMMAND ${CMAKE_COMMAND} -E touch ${probe}
                    RESULT_VARIABLE touched OUTPUT_QUIET ERROR_QUIET)
    if(made EQUAL 0 AND touched EQUAL 0)
        list(APPEND launcher CCACHE_DIR=${VELMARO_CCACHE_DIR})
    else()
        message(STATUS "Compiler cache: ${VELMARO_CCACHE_DIR} cannot be written, using ccache's own folder")
    endif()
    list(APPEND launcher ${VELMARO_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
