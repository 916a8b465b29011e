# Runs one scenario script on a fresh data folder and checks the exit status
# (0 unless EXPECT_STATUS says otherwise). With WINDOW (WIDTHxHEIGHT) the game is shown in a
# window of that size on a virtual display of its own (xvfb-run) instead of headless. Lines of the script that start with "#!" give
# the launch extra options, for what must hold from the first frame (an ad configuration,
# a device): "#! --ads consent-required".
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA})
set(launch_options)
file(STRINGS ${SCRIPT} option_lines REGEX "^#!")
foreach(line IN LISTS option_lines)
    string(REGEX REPLACE "^#! *" "" line "${line}")
    separate_arguments(words UNIX_COMMAND "${line}")
    list(APPEND launch_options ${words})
endforeach()
if(DEFINED WINDOW)
    set(launch xvfb-run -a -s "-screen 0 ${WINDOW}x24" ${SHOOTER} --window ${WINDOW})
else()
    set(launch ${SHOOTER} --headless)
endif()
execute_process(
    COMMAND ${launch} --data-dir ${DATA} ${launch_options} --script ${SCRIPT}
    RESULT_VARIABLE status)
if(NOT DEFINED EXPECT_STATUS)
    set(EXPECT_STATUS 0)
endif()
if(NOT "${status}" STREQUAL "${EXPECT_STATUS}")
    message(FATAL_ERROR "${SCRIPT}: exit status ${status}, expected ${EXPECT_STATUS}")
endif()
