# Generates the clips shared by the tests (the service's --prepare step) once per build folder.
execute_process(
  COMMAND ${SERVICE} --prepare --quiet --data ${DATA} --media-dir ${MEDIA}
  TIMEOUT 540
  OUTPUT_VARIABLE _out ERROR_VARIABLE _err
  RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0 OR NOT EXISTS ${MEDIA}/clip-480p-x264.mkv)
  message(FATAL_ERROR "the demo clips were not generated (${_rc}): ${_out} ${_err}")
endif()
