# Records a session on a home with progress, replays it on a fresh home, and
# checks that the replay ends in the same state; then that a recording whose
# input was changed is caught at the frame where it parts, and that a damaged
# recording is refused.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
set(run ${SERPENT} --headless --assets ${ASSETS})

execute_process(COMMAND ${run} --offline --home ${WORKDIR}/home --script ${DIR}/progress.script
                RESULT_VARIABLE rc OUTPUT_QUIET)
execute_process(COMMAND ${run} --offline --seed 5 --home ${WORKDIR}/home --record ${WORKDIR}/session.rec
                        --script ${DIR}/session.script
                OUTPUT_VARIABLE recorded RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT recorded MATCHES "= 777\n.*record: [0-9]+ frames")
  message(FATAL_ERROR "recording run failed (${rc}):\n${recorded}")
endif()

execute_process(COMMAND ${run} --home ${WORKDIR}/replay1 --replay ${WORKDIR}/session.rec
                OUTPUT_VARIABLE replayed RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT replayed MATCHES "replay: [0-9]+ frames, same state")
  message(FATAL_ERROR "replay did not end in the recorded state (${rc}):\n${replayed}")
endif()

# One recorded axis value changed: the run must part at a frame, not pass.
file(READ ${WORKDIR}/session.rec text)
string(REPLACE "axis 1 1 Vertical" "axis 1 0.25 Vertical" changed "${text}")
if(changed STREQUAL text)
  message(FATAL_ERROR "the recording has no 'axis 1 1 Vertical' entry to change:\n${text}")
endif()
file(WRITE ${WORKDIR}/changed.rec "${changed}")
execute_process(COMMAND ${run} --home ${WORKDIR}/replay2 --replay ${WORKDIR}/changed.rec
                OUTPUT_VARIABLE diverged RESULT_VARIABLE rc)
if(rc EQUAL 0 OR NOT diverged MATCHES "replay: diverged in frame [0-9]+ of [0-9]+")
  message(FATAL_ERROR "a changed recording replayed without a word (${rc}):\n${diverged}")
endif()

string(SUBSTRING "${text}" 0 200 torn)
file(WRITE ${WORKDIR}/torn.rec "${torn}\nframe x")
execute_process(COMMAND ${run} --home ${WORKDIR}/replay3 --replay ${WORKDIR}/torn.rec
                ERROR_VARIABLE refused RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 2 OR NOT refused MATCHES "recording not read")
  message(FATAL_ERROR "a damaged recording was not refused (${rc}):\n${refused}")
endif()
