# Shared by the toolchain files: the MinGW-w64 cross tools for
# TOOLCHAIN_PREFIX, found on PATH under the names distributions give them.
# The POSIX thread model comes first (Debian's -posix names): the tests use
# std::thread, which the win32 model of this compiler lacks.
macro(velmaro_find_mingw_tool variable)
    find_program(VELMARO_${variable} NAMES ${ARGN} NO_CMAKE_FIND_ROOT_PATH)
    if(NOT VELMARO_${variable})
        string(REPLACE ";" ", " _velmaro_names "${ARGN}")
        message(FATAL_ERROR
            "None of ${_velmaro_names} is on PATH: the MinGW-w64 tools for ${TOOLCHAIN_PREFIX} are missing. "
            "Install them with tools/install-deps (Debian: g++-mingw-w64 and binutils-mingw-w64 for "
            "i686 and x86-64), or put their folder on PATH.")
    endif()
    set(${variable} ${VELMARO_${variable}})
endmacro()

velmaro_find_mingw_tool(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc-posix ${TOOLCHAIN_PREFIX}-gcc)
velmaro_find_mingw_tool(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-posix ${TOOLCHAIN_PREFIX}-g++)
velmaro_find_mingw_tool(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)
velmaro_find_mingw_tool(CMAKE_DLLTOOL ${TOOLCHAIN_PREFIX}-dlltool)
velmaro_find_mingw_tool(CMAKE_OBJDUMP ${TOOLCHAIN_PREFIX}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
