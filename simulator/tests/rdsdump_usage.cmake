# rdsdump's command line: help on standard output, a wrong argument on
# standard error with exit status 2, standard output left to JSON lines.
#   cmake -DRDSDUMP=... -P rdsdump_usage.cmake
execute_process(COMMAND ${RDSDUMP} --colour INPUT_FILE /dev/null
                OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE result)
if(NOT result EQUAL 2 OR NOT output STREQUAL "" OR NOT error MATCHES "unknown argument \"--colour\"\nusage: rdsdump")
    message(FATAL_ERROR "rdsdump --colour exited with ${result}, printed:\n${output}\non standard error:\n${error}")
endif()
execute_process(COMMAND ${RDSDUMP} --help INPUT_FILE /dev/null
                OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT output MATCHES "^usage: rdsdump" OR NOT error STREQUAL "")
    message(FATAL_ERROR "rdsdump --help exited with ${result}, printed:\n${output}\non standard error:\n${error}")
endif()
