# The demonstration program against its expected output.
#
# Included by tests/CMakeLists.txt, this file registers the test; run with
# cmake -P it is the test: it runs cttably, requires exit status 0, requires
# standard output to equal tests/golden/cttably.out byte for byte, and
# requires that "Done processing" (the line after the stopping message) never
# appears.
if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${CTTABLY}
    OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE status)
  file(READ ${GOLDEN} expected)
  file(WRITE ${ACTUAL} "${actual}")
  set(failed FALSE)
  if(NOT status STREQUAL "0")
    message(SEND_ERROR "cttably ended with status '${status}', expected 0")
    set(failed TRUE)
  endif()
  string(FIND "${actual}" "Done processing" done_at)
  if(NOT done_at EQUAL -1)
    message(SEND_ERROR "\"Done processing\" was printed: the stopping message did not end the program")
    set(failed TRUE)
  endif()
  if(NOT actual STREQUAL expected)
    execute_process(COMMAND diff -u ${GOLDEN} ${ACTUAL} OUTPUT_VARIABLE difference)
    message(SEND_ERROR "standard output differs from ${GOLDEN} (actual output in ${ACTUAL}):\n${difference}")
    set(failed TRUE)
  endif()
  if(errors)
    message(STATUS "cttably wrote to standard error:\n${errors}")
  endif()
  if(failed)
    message(FATAL_ERROR "demo golden test failed")
  endif()
elseif(TARGET cttably)
  add_test(NAME demo_golden
    COMMAND ${CMAKE_COMMAND}
      -DCTTABLY=$<TARGET_FILE:cttably>
      -DGOLDEN=${CMAKE_CURRENT_LIST_DIR}/golden/cttably.out
      -DACTUAL=${CMAKE_CURRENT_BINARY_DIR}/cttably.actual.out
      -P ${CMAKE_CURRENT_LIST_FILE})
endif()
