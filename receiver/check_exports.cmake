# Checks that a built gpstmc.dll exports exactly the receiver's functions, as
# gpstmc.def lists them, under their plain names, as the plug-in's import
# library names them; and the names in ALSO (comma-separated), if any.
#   cmake -DOBJDUMP=... -DDLL=.../gpstmc.dll -DCONTRACT=.../gpstmc.def [-DALSO=a,b] -P check_exports.cmake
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

# The .def's EXPORTS lines, without their stdcall decoration.
file(STRINGS ${CONTRACT} lines REGEX "^[ \t]+[A-Za-z_][A-Za-z0-9_]*@[0-9]+[ \t]*$")
set(expected)
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]+([A-Za-z0-9_]+)@.*" "\\1" name "${line}")
    list(APPEND expected "${name}")
endforeach()
if(NOT expected)
    message(FATAL_ERROR "${CONTRACT}: no Name@N lines under EXPORTS")
endif()
if(ALSO)
    string(REPLACE "," ";" also "${ALSO}")
    list(APPEND expected ${also})
endif()
# The export table is sorted by name, as the linker writes it.
list(SORT expected)
if(NOT names STREQUAL expected)
    message(FATAL_ERROR "exports of ${DLL}:\n  ${names}\nexpected:\n  ${expected}")
endif()
list(LENGTH names count)
message(STATUS "${DLL}: the ${count} plain exports")
