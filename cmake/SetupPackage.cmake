# CPack runs this after packing the staged tree: makensis packs the same tree,
# signed binaries included, into the setup program beside the package. The
# file list is made here from what was staged, so the setup holds exactly what
# the ZIP holds; the simulator's folder becomes the optional component.
if(NOT CPACK_VELMARO_MAKENSIS)
    message(FATAL_ERROR "makensis was not found (Debian package nsis): cannot make the setup program")
endif()
set(output_folder ${CPACK_PACKAGE_DIRECTORY})
set(stage ${CPACK_TEMPORARY_DIRECTORY})
set(simulator_folder VelmaroFM-Simulator)

file(GLOB_RECURSE staged LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
list(SORT staged)
set(main_lines "")
set(simulator_lines "")
set(simulator_folders "")
foreach(path IN LISTS staged)
    string(TOLOWER ${path} lowered)
    get_filename_component(name ${lowered} NAME)
    get_filename_component(folder ${path} DIRECTORY)
    set(in_simulator FALSE)
    if(path MATCHES "^${simulator_folder}/")
        set(in_simulator TRUE)
    endif()
    # The host's shared settings and the maker's library are never ours to
    # write; the simulated receiver and its settings live only in a folder
    # of their own.
    if((name STREQUAL "plugins.ini" OR name STREQUAL "gpstmc.dll") AND NOT in_simulator)
        message(FATAL_ERROR "The setup program must not install ${path}")
    endif()
    if(path MATCHES "[$\"`']")
        message(FATAL_ERROR "A staged file name the setup script cannot quote: ${path}")
    endif()
    # Settings the user may have changed since: written only when missing.
    set(mode replace)
    if(name STREQUAL "plugins.ini")
        set(mode keep)
    endif()
    string(REPLACE "/" "\\" windows_path ${path})
    string(REPLACE "/" "\\" windows_folder "${folder}")
    set(line "    !insertmacro \${ACTION} \"${windows_folder}\" \"${windows_path}\" \"${stage}/${path}\" ${mode}\n")
    if(in_simulator)
        string(APPEND simulator_lines "${line}")
        list(APPEND simulator_folders "${windows_folder}")
    else()
        string(APPEND main_lines "${line}")
    endif()
endforeach()
# The simulator's folders, the deepest first, for taking them out when empty.
list(REMOVE_DUPLICATES simulator_folders)
list(SORT simulator_folders ORDER DESCENDING)
set(folder_lines "")
foreach(folder IN LISTS simulator_folders)
    string(APPEND folder_lines "    RMDir \"$INSTDIR\\${folder}\"\n")
endforeach()
set(files_script ${CPACK_TOPLEVEL_DIRECTORY}/setup-files.nsh)
file(WRITE ${files_script}
    "; Made by cmake/SetupPackage.cmake from the staged tree.\n"
    "!macro VelmaroFiles ACTION\n${main_lines}!macroend\n"
    "!macro SimulatorFiles ACTION\n${simulator_lines}!macroend\n"
    "!macro RemoveSimulatorFolders\n${folder_lines}!macroend\n")

set(setup ${output_folder}/${CPACK_VELMARO_SETUP_NAME})
file(REMOVE ${setup})
execute_process(
    COMMAND ${CPACK_VELMARO_MAKENSIS} -V2 -NOCD
        -DVERSION=${CPACK_VELMARO_VERSION}
        -DTARGET=${CPACK_VELMARO_NSIS_TARGET}
        -DFILES=${files_script}
        -DLICENSE=${CPACK_VELMARO_LICENSE}
        -DOUTFILE=${setup}
        -DSIGN=${CPACK_VELMARO_SIGN}
        ${CPACK_VELMARO_SETUP_SCRIPT}
    RESULT_VARIABLE failed)
if(failed OR NOT EXISTS ${setup})
    message(FATAL_ERROR "makensis could not make ${setup}")
endif()
message(STATUS "CPack: - setup program: ${setup} generated.")
