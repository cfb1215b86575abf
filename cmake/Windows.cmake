# Settings shared by every Windows target: small, stripped, no runtime DLLs.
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
