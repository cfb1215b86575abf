# The setup program, made by the package step beside the ZIP. CPack stages the
# install tree once; the signing step signs the programs and libraries in it
# (cmake/SignStaged.cmake), the ZIP packs it, and makensis packs the same tree
# into the setup program (cmake/SetupPackage.cmake, packaging/setup/).
find_program(VELMARO_MAKENSIS makensis)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_VELMARO_NSIS_TARGET x86-unicode)
    set(CPACK_VELMARO_SETUP_NAME VelmaroFM-${PROJECT_VERSION}-setup.exe)
else()
    # The twin that the tests run under 64-bit Wine; never shipped.
    set(CPACK_VELMARO_NSIS_TARGET amd64-unicode)
    set(CPACK_VELMARO_SETUP_NAME VelmaroFM-${PROJECT_VERSION}-win64-setup.exe)
endif()
set(CPACK_VELMARO_MAKENSIS ${VELMARO_MAKENSIS})
set(CPACK_VELMARO_SETUP_SCRIPT ${CMAKE_SOURCE_DIR}/packaging/setup/VelmaroFM.nsi)
set(CPACK_VELMARO_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_VELMARO_SIGN ${CMAKE_SOURCE_DIR}/packaging/sign)
set(CPACK_VELMARO_VERSION ${PROJECT_VERSION})
list(APPEND CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/SignStaged.cmake)
list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/SetupPackage.cmake)
# For the tests: include(CPack) leaves the source package's name behind.
set(VELMARO_PACKAGE_ZIP ${CPACK_PACKAGE_FILE_NAME}.zip)
