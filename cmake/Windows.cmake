# Settings shared by every Windows target: small, stripped, no runtime DLLs.
include(${CMAKE_CURRENT_LIST_DIR}/WindowsBuild.cmake)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-static -static-libgcc -static-libstdc++ -Wl,--gc-sections)
# Libraries for GUI programs: no console subsystem.
set(CMAKE_SHARED_LINKER_FLAGS "${CMAKE_SHARED_LINKER_FLAGS} -Wl,--subsystem,windows")
if(CMAKE_BUILD_TYPE STREQUAL "MinSizeRel" OR CMAKE_BUILD_TYPE STREQUAL "Release")
    add_link_options(-s)
endif()
# The product is the 32-bit build; the 64-bit twin is what runs under Wine here.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(VELMARO_ARCH x86)
else()
    set(VELMARO_ARCH x64)
endif()

# The version resources take their numbers from project(VERSION) alone:
# link velmaro_version and include "velmaro_version.h" in the .rc file.
foreach(part MAJOR MINOR PATCH TWEAK)
    set(VELMARO_VERSION_${part} ${PROJECT_VERSION_${part}})
    if(VELMARO_VERSION_${part} STREQUAL "")
        set(VELMARO_VERSION_${part} 0)
    endif()
endforeach()
set(VELMARO_VERSION_INCLUDE ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/velmaro_version.h.in ${VELMARO_VERSION_INCLUDE}/velmaro_version.h @ONLY)
add_library(velmaro_version INTERFACE)
target_include_directories(velmaro_version INTERFACE ${VELMARO_VERSION_INCLUDE})
