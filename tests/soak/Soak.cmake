# Plays LEVELS levels in a row in one headless run, cycling through the
# thirty levels of the three worlds (Forest 1, Snow 1, Story 1, Forest 2, ...):
# each is loaded, started, played (by the bot where the console has one, else
# to the end of its countdown) and left. Fails on any error line or console
# failure, and, in runs of 40 levels or more, if resident memory grows beyond
# allocator noise (5% + 4 MB) once every level has been played: each level
# generates its ground and props the first time it is shown and keeps them
# for the run, so memory may rise until then, never after.
#   cmake -DSERPENT=... -DASSETS=... -DWORKDIR=... -DLEVELS=N -P Soak.cmake
if(NOT LEVELS)
  set(LEVELS 12)
endif()
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})

execute_process(COMMAND ${SERPENT} --headless --offline --home ${WORKDIR}/probe --assets ${ASSETS} --script -
                INPUT_FILE ${CMAKE_CURRENT_LIST_DIR}/help.script OUTPUT_VARIABLE help)
string(FIND "${help}" "= bot " has_bot)

set(worlds Forest Snow Story)
set(script "")
math(EXPR last "${LEVELS} - 1")
foreach(i RANGE ${last})
  math(EXPR w "${i} % 3")
  math(EXPR level "(${i} / 3) % 10 + 1")
  list(GET worlds ${w} world)
  string(APPEND script "load 1 GameManager.testMode=true GameManager.gameMode=${world} GameManager.levelNo=${level}\n")
  string(APPEND script "advance 0.5\nclick /Canvas/InstructionsPanel/PlayBtn\nadvance 0.5\n")
  if(has_bot GREATER -1)
    string(APPEND script "bot ${world} ${level}\n")
  else()
    string(APPEND script "set Timer._time 0.5\nadvance 4\n")
  endif()
  math(EXPR done "${i} + 1")
  math(EXPR every "${done} % 10")
  if(every EQUAL 0 OR done EQUAL 1)
    string(APPEND script "memory\n")
  endif()
endforeach()
string(APPEND script "load 0\nadvance 0.5\nmemory\nquit\n")
file(WRITE ${WORKDIR}/soak.script "${script}")

execute_process(COMMAND ${SERPENT} --headless --offline --home ${WORKDIR}/home --assets ${ASSETS}
                        --script ${WORKDIR}/soak.script
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(WRITE ${WORKDIR}/transcript.txt "${out}")
if(NOT rc EQUAL 0)
  string(REGEX MATCHALL "[^\n]*(! |error: )[^\n]*" bad "${out}")
  list(SUBLIST bad 0 10 bad)
  string(REPLACE ";" "\n" bad "${bad}")
  message(FATAL_ERROR "soak run failed (${rc}); first failures:\n${bad}\nstderr:\n${err}")
endif()
string(REGEX MATCHALL "\nerror: [^\n]*" errors "${out}")
if(errors)
  list(SUBLIST errors 0 10 errors)
  string(REPLACE ";" "" errors "${errors}")
  message(FATAL_ERROR "error lines during the soak:${errors}")
endif()

string(REGEX MATCHALL "= [0-9]+ kB resident" readings "${out}")
set(kb "")
foreach(r ${readings})
  string(REGEX REPLACE "= ([0-9]+) kB resident" "\\1" v "${r}")
  list(APPEND kb ${v})
endforeach()
list(LENGTH kb n)
message(STATUS "resident memory (kB) after level 1, every tenth level, and back in the menu: ${kb}")
if(LEVELS GREATER_EQUAL 40)
  list(GET kb 3 base)  # after the thirtieth level: every level's ground made once
  math(EXPR limit "${base} + ${base} / 20 + 4096")
  list(SUBLIST kb 4 -1 later)
  foreach(v ${later})
    if(v GREATER limit)
      message(FATAL_ERROR "resident memory grew from ${base} kB after ten levels to ${v} kB (limit ${limit}): ${kb}")
    endif()
  endforeach()
endif()
message(STATUS "${LEVELS} levels played; bot: ${has_bot}")
