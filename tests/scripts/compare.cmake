# Runs one call script through the preview host and compares its output with the expected text.
execute_process(
  COMMAND ${PREVIEW} --lib ${LIB} --run ${SCRIPT}
  OUTPUT_VARIABLE actual
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  file(WRITE ${ACTUAL} "${actual}")
  execute_process(COMMAND diff -u ${EXPECTED} ${ACTUAL})
  message(FATAL_ERROR "Output of ${SCRIPT} differs from ${EXPECTED} (actual output in ${ACTUAL}).\n${errors}")
endif()
if(NOT status EQUAL 0 AND NOT status EQUAL 1)
  message(FATAL_ERROR "The preview host failed (${status}):\n${errors}")
endif()
