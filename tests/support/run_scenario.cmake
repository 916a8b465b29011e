# Runs one scenario script on a fresh data folder and checks the exit status (0 unless
# EXPECT_STATUS says otherwise). The runner reads the script's own "#!" launch lines. With
# WINDOW (WIDTHxHEIGHT) the game is shown in a window of that size on a virtual display of
# its own (xvfb-run) instead of headless.
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA})
if(DEFINED WINDOW)
    set(launch xvfb-run -a -s "-screen 0 ${WINDOW}x24" ${SHOOTER} --window ${WINDOW})
else()
    set(launch ${SHOOTER} --headless)
endif()
execute_process(
    COMMAND ${launch} --data-dir ${DATA} --script ${SCRIPT}
    RESULT_VARIABLE status)
if(NOT DEFINED EXPECT_STATUS)
    set(EXPECT_STATUS 0)
endif()
if(NOT "${status}" STREQUAL "${EXPECT_STATUS}")
    message(FATAL_ERROR "${SCRIPT}: exit status ${status}, expected ${EXPECT_STATUS}")
endif()
