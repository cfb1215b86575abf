# The release package: one ZIP laid out as it is unpacked into Zelvane's
# folder. The plug-in goes to Plugins\ for the host; the console sits in the
# host's folder with its own copy of the plug-in, because it links the plug-in
# at load time and the loader looks beside the program, not in Plugins\; run
# from there, the console reads the host's Plugins\plugins.ini. Nothing in it
# is named gpstmc.dll or plugins.ini where the host would load or read it:
# the simulated receiver has a folder of its own.
install(TARGETS VelmaroFM RUNTIME DESTINATION Plugins LIBRARY DESTINATION Plugins)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/VelmaroFM-settings-example.txt DESTINATION Plugins)
install(TARGETS VelmaroFMD6 RUNTIME DESTINATION . LIBRARY DESTINATION .)
if(TARGET fmconsole)
    install(TARGETS fmconsole RUNTIME DESTINATION .)
    install(FILES $<TARGET_FILE:VelmaroFM> DESTINATION .)
endif()
if(TARGET gpstmc_simulator)
    install(TARGETS gpstmc_simulator RUNTIME DESTINATION VelmaroFM-Simulator LIBRARY DESTINATION VelmaroFM-Simulator)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/SIMULATOR-README.txt DESTINATION VelmaroFM-Simulator RENAME README.txt)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION . RENAME VelmaroFM-README.md)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME VelmaroFM-LICENSE.txt)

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
