# Runs one scenario script on a fresh data folder and checks the exit status (0 unless
# EXPECT_STATUS says otherwise). The runner reads the script's own "#!" launch lines.
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA})
execute_process(
    COMMAND ${SHOOTER} --headless --data-dir ${DATA} --script ${SCRIPT}
    RESULT_VARIABLE status)
if(NOT DEFINED EXPECT_STATUS)
    set(EXPECT_STATUS 0)
endif()
if(NOT "${status}" STREQUAL "${EXPECT_STATUS}")
    message(FATAL_ERROR "${SCRIPT}: exit status ${status}, expected ${EXPECT_STATUS}")
endif()
