# Plays SCRIPT headless and in a WINDOW (WIDTHxHEIGHT) on fresh data folders under DATA and
# checks that both left the same game: the scenes' dump the script writes (state.json), the
# analytics events and the event log (less its wall-clock stamps).
foreach(mode headless window)
    file(REMOVE_RECURSE ${DATA}/${mode})
    file(MAKE_DIRECTORY ${DATA}/${mode})
endforeach()
execute_process(COMMAND ${SHOOTER} --headless --data-dir ${DATA}/headless --script ${SCRIPT}
    RESULT_VARIABLE headless_status)
execute_process(COMMAND xvfb-run -a -s "-screen 0 ${WINDOW}x24" ${SHOOTER} --window ${WINDOW}
        --data-dir ${DATA}/window --script ${SCRIPT}
    RESULT_VARIABLE window_status)
if(NOT headless_status EQUAL 0 OR NOT window_status EQUAL 0)
    message(FATAL_ERROR "${SCRIPT}: exit status ${headless_status} headless, ${window_status} in a window")
endif()
foreach(file state.json analytics.jsonl EventLog.txt)
    file(READ ${DATA}/headless/${file} headless)
    file(READ ${DATA}/window/${file} windowed)
    # Event log lines start with the wall clock: "[2026-12-24 21:36:29]".
    string(REGEX REPLACE "\\[[0-9: -]+\\]" "[]" headless "${headless}")
    string(REGEX REPLACE "\\[[0-9: -]+\\]" "[]" windowed "${windowed}")
    if(NOT headless STREQUAL windowed)
        message(FATAL_ERROR "${file} differs between the headless run and the window's (${DATA})")
    endif()
endforeach()
