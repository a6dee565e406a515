# Runs one console script on a fresh home and compares its transcript.
# Offline, so that what the game reads of the network is the same everywhere.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
execute_process(
  COMMAND ${SERPENT} --headless --offline --home ${WORKDIR}/home --assets ${ASSETS} --script ${SCRIPT}
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
file(WRITE ${WORKDIR}/actual.txt "${out}")
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
  execute_process(COMMAND diff -u ${EXPECTED} ${WORKDIR}/actual.txt OUTPUT_VARIABLE diff)
  message(FATAL_ERROR "transcript differs from ${EXPECTED}:\n${diff}\nstderr:\n${err}")
endif()
get_filename_component(name ${SCRIPT} NAME_WE)
get_filename_component(dir ${SCRIPT} DIRECTORY)
if(EXISTS ${dir}/${name}.second.script)
  execute_process(
    COMMAND ${SERPENT} --headless --offline --home ${WORKDIR}/home --assets ${ASSETS} --script ${dir}/${name}.second.script
    OUTPUT_VARIABLE out2 ERROR_VARIABLE err2 RESULT_VARIABLE rc2)
  file(WRITE ${WORKDIR}/actual.second.txt "${out2}")
  file(READ ${dir}/${name}.second.expected expected2)
  if(NOT out2 STREQUAL expected2)
    execute_process(COMMAND diff -u ${dir}/${name}.second.expected ${WORKDIR}/actual.second.txt OUTPUT_VARIABLE diff2)
    message(FATAL_ERROR "second run differs:\n${diff2}\nstderr:\n${err2}")
  endif()
  if(NOT rc2 EQUAL 0)
    message(FATAL_ERROR "second run exit status ${rc2}")
  endif()
endif()
if(name MATCHES "^error_")
  if(rc EQUAL 0)
    message(FATAL_ERROR "expected a failing exit status, got 0")
  endif()
elseif(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit status ${rc}\nstderr:\n${err}")
endif()
