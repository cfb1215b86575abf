# Makes the setup program with the package step, in a folder of its own so
# that it never races the ZIP test's run of CPack, and puts it into bin/setup/
# with the ZIP of the same step unpacked beside it (bin/setup/package/): what
# the setup must install, as the ZIP test has checked it against the README.
# The setup tests, and the 32-bit guest, which copies bin/, find them there.
#   cmake -DCPACK=... -DBUILD=... -DNAME=... -DZIP=... -P make_setup.cmake
set(output ${BUILD}/setup-package)
file(REMOVE_RECURSE ${output} ${BUILD}/bin/setup)
execute_process(COMMAND ${CPACK} -G ZIP -B ${output} WORKING_DIRECTORY ${BUILD}
    RESULT_VARIABLE failed)
if(failed OR NOT EXISTS ${output}/${NAME} OR NOT EXISTS ${output}/${ZIP})
    message(FATAL_ERROR "The package step made no ${NAME} or no ${ZIP}")
endif()
file(COPY ${output}/${NAME} DESTINATION ${BUILD}/bin/setup)
file(ARCHIVE_EXTRACT INPUT ${output}/${ZIP} DESTINATION ${BUILD}/bin/setup/package)
