# Makes the setup program with the package step, in a folder of its own so
# that it never races the ZIP test's run of CPack, and puts it into bin/setup/,
# where the setup tests (and the 32-bit guest, which copies bin/) find it.
#   cmake -DCPACK=... -DBUILD=... -DNAME=... -P make_setup.cmake
set(output ${BUILD}/setup-package)
file(REMOVE_RECURSE ${output})
execute_process(COMMAND ${CPACK} -G ZIP -B ${output} WORKING_DIRECTORY ${BUILD}
    RESULT_VARIABLE failed)
if(failed OR NOT EXISTS ${output}/${NAME})
    message(FATAL_ERROR "The package step made no ${NAME}")
endif()
file(COPY ${output}/${NAME} DESTINATION ${BUILD}/bin/setup)
