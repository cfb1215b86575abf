# CPack runs this after staging the install tree and before packing it: every
# program and library in the tree goes through packaging/sign, which signs
# when a certificate is given and otherwise says that it did not.
file(GLOB_RECURSE binaries LIST_DIRECTORIES false
    ${CPACK_TEMPORARY_DIRECTORY}/*.exe ${CPACK_TEMPORARY_DIRECTORY}/*.dll)
list(SORT binaries)
if(binaries)
    execute_process(COMMAND ${CPACK_VELMARO_SIGN} ${binaries} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "Signing the staged binaries failed")
    endif()
endif()
