# Checks that a built gpstmc.dll exports exactly the nine receiver functions
# under their plain names, as the plug-in's import library names them.
#   cmake -DOBJDUMP=... -DDLL=.../gpstmc.dll -P check_exports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot read ${DLL}")
endif()
# Square brackets would upset CMake's lists: read the table with bars instead.
string(REGEX REPLACE "[][]" "|" dump "${dump}")
string(REGEX MATCH "\\|Ordinal/Name Pointer\\| Table[^\n]*\n(([ \t]+\\|[ 0-9]+\\|[^\n]*\n)*)" table "${dump}")
string(REGEX MATCHALL "\\| +[A-Za-z_][A-Za-z0-9_@]*" entries "${CMAKE_MATCH_1}")
set(names)
foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\\| +" "" name "${entry}")
    list(APPEND names "${name}")
endforeach()
set(expected GpsTmc_ControlTuner GpsTmc_GetRadiotext GpsTmc_GetRdsHealth GpsTmc_GetRdsStation
    GpsTmc_GetRdsTime GpsTmc_GetTunerFrequency GpsTmc_InitV4 GpsTmc_SetParam GpsTmc_Uninit)
if(NOT names STREQUAL expected)
    message(FATAL_ERROR "exports of ${DLL}:\n  ${names}\nexpected:\n  ${expected}")
endif()
message(STATUS "${DLL}: the nine plain exports")
