# The release package: one ZIP laid out as it is unpacked into Zelvane's
# folder. The plug-in goes to Plugins\ for the host; the console sits in the
# host's folder with its own copy of the plug-in, because it links the plug-in
# at load time and the loader looks beside the program, not in Plugins\; run
# from there, the console reads the host's Plugins\plugins.ini. Nothing in it
# is named gpstmc.dll or plugins.ini where the host would load or read it:
# the simulated receiver has a sandbox folder of its own.

# The texts a listener opens in Notepad, with Windows line ends: the
# listener's guide is the first part of README.md, the others are kept in
# packaging/ (and LICENSE at the top) and only converted.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(VELMARO_TEXTS ${CMAKE_BINARY_DIR}/packaging)
set(velmaro_text_tool ${CMAKE_SOURCE_DIR}/packaging/plain_text.py)
add_custom_command(OUTPUT ${VELMARO_TEXTS}/VelmaroFM-Readme.txt
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMARO_TEXTS}
    COMMAND Python3::Interpreter ${velmaro_text_tool} guide ${CMAKE_SOURCE_DIR}/README.md
            ${VELMARO_TEXTS}/VelmaroFM-Readme.txt
    DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${velmaro_text_tool} VERBATIM)
set(velmaro_texts ${VELMARO_TEXTS}/VelmaroFM-Readme.txt)
foreach(text packaging/VelmaroFM-settings-example.txt packaging/SIMULATOR-README.txt
        packaging/simulator-plugins.ini LICENSE)
    get_filename_component(name ${text} NAME)
    add_custom_command(OUTPUT ${VELMARO_TEXTS}/${name}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMARO_TEXTS}
        COMMAND Python3::Interpreter ${velmaro_text_tool} crlf ${CMAKE_SOURCE_DIR}/${text} ${VELMARO_TEXTS}/${name}
        DEPENDS ${CMAKE_SOURCE_DIR}/${text} ${velmaro_text_tool} VERBATIM)
    list(APPEND velmaro_texts ${VELMARO_TEXTS}/${name})
endforeach()
add_custom_target(package_texts ALL DEPENDS ${velmaro_texts})

install(TARGETS VelmaroFM RUNTIME DESTINATION Plugins LIBRARY DESTINATION Plugins)
install(FILES ${VELMARO_TEXTS}/VelmaroFM-settings-example.txt DESTINATION Plugins)
install(TARGETS VelmaroFMD6 RUNTIME DESTINATION . LIBRARY DESTINATION .)
if(TARGET fmconsole)
    install(TARGETS fmconsole RUNTIME DESTINATION .)
    install(FILES $<TARGET_FILE:VelmaroFM> DESTINATION .)
endif()
# fmctl beside the console: with no --host it takes its own folder for the host's.
if(TARGET fmctl)
    install(TARGETS fmctl RUNTIME DESTINATION .)
endif()
if(TARGET gpstmc_simulator)
    # The simulator's sandbox: a console with its own plug-in, the simulated
    # receiver beside them, and settings of its own naming the simulator's
    # port. Started from this folder, the console loads and reads nothing of
    # the host's, and nothing here lies where the host loads or reads.
    install(TARGETS gpstmc_simulator RUNTIME DESTINATION VelmaroFM-Simulator LIBRARY DESTINATION VelmaroFM-Simulator)
    install(FILES ${VELMARO_TEXTS}/SIMULATOR-README.txt DESTINATION VelmaroFM-Simulator RENAME README.txt)
    if(TARGET fmconsole)
        install(TARGETS fmconsole RUNTIME DESTINATION VelmaroFM-Simulator)
        install(FILES $<TARGET_FILE:VelmaroFM> DESTINATION VelmaroFM-Simulator)
        install(FILES ${VELMARO_TEXTS}/simulator-plugins.ini DESTINATION VelmaroFM-Simulator/Plugins
            RENAME plugins.ini)
    endif()
endif()
install(FILES ${VELMARO_TEXTS}/VelmaroFM-Readme.txt DESTINATION .)
install(FILES ${VELMARO_TEXTS}/LICENSE DESTINATION . RENAME VelmaroFM-LICENSE.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME VelmaroFM)
set(CPACK_PACKAGE_VENDOR "Velmaro FM")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Named for what it runs on: the shipped 32-bit build, or the 64-bit twin.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_PACKAGE_FILE_NAME VelmaroFM-${PROJECT_VERSION}-win32)
else()
    set(CPACK_PACKAGE_FILE_NAME VelmaroFM-${PROJECT_VERSION}-win64)
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Velmaro FM radio plug-in for Zelvane, test console and station adaptor")
# Unpacked straight into Zelvane's folder: no folder of its own around it.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(${CMAKE_CURRENT_LIST_DIR}/Setup.cmake)
include(CPack)
