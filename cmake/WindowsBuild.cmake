# The Windows build idioms, written once: import libraries made from a .def
# and DLLs that export stdcall functions by plain names.

# velmaro_add_import_library(NAME DEF file): an INTERFACE target NAME that
# links an import library made from the .def file, and builds it first.
# The .def lists each function with its 32-bit stdcall decoration (Name@N):
# the code refers to _Name@N, and --kill-at makes the imported name plain
# Name. x64 has no stdcall decoration, so there the decoration is dropped.
function(velmaro_add_import_library name)
    cmake_parse_arguments(PARSE_ARGV 1 I "" "DEF" "")
    get_filename_component(def ${I_DEF} ABSOLUTE)
    get_filename_component(base ${def} NAME_WE)
    # Configure again when the .def changes: the x64 copy is made here.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
    if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
        file(READ ${def} text)
        string(REGEX REPLACE "@[0-9]+" "" text "${text}")
        set(def ${CMAKE_CURRENT_BINARY_DIR}/${base}.def)
        # Rewritten only when it differs, so that a new configure builds nothing.
        set(old "")
        if(EXISTS ${def})
            file(READ ${def} old)
        endif()
        if(NOT old STREQUAL text)
            file(WRITE ${def} "${text}")
        endif()
    endif()
    set(implib ${CMAKE_CURRENT_BINARY_DIR}/lib${base}.a)
    add_custom_command(
        OUTPUT ${implib}
        COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --output-lib ${implib} --kill-at
        DEPENDS ${def}
        COMMENT "Import library from ${base}.def")
    add_custom_target(${name}_implib DEPENDS ${implib})
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${implib})
    add_dependencies(${name} ${name}_implib)
endfunction()

# velmaro_stdcall_exports(target): the DLL's .def names its stdcall exports
# plainly, while on 32-bit the symbols behind them carry @N; the linker
# matches them quietly. (x64 has no decoration to match.)
function(velmaro_stdcall_exports target)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup)
    endif()
endfunction()
