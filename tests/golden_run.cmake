execute_process(
  COMMAND ${CLI} --students 5000 --choices 10 init sort place student=1 school=196
  OUTPUT_VARIABLE out
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "placesim-cli exited with ${status}")
endif()
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "placesim-cli output differs from ${EXPECTED}")
endif()
