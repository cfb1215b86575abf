# Runs rdsdump on a recording and compares its output with what it must print.
#   cmake -DRDSDUMP=... -DINPUT=x.spy -DEXPECTED=x.jsonl -P rdsdump_cli.cmake
execute_process(COMMAND ${RDSDUMP} INPUT_FILE ${INPUT} OUTPUT_VARIABLE output RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "rdsdump exited with ${result}")
endif()
file(READ ${EXPECTED} expected)
if(NOT output STREQUAL expected)
    message(FATAL_ERROR "rdsdump printed:\n${output}\nexpected:\n${expected}")
endif()
