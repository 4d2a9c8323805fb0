# Helpers of the scripts that build outside projects (cmake -P).

# Runs a command; a failure ends the script with the command's output.  The
# standard output is left in step_output.
function(step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

# Runs a program and requires exactly `expected` on its standard output.
function(expect_output what exe expected)
  step("running ${what}" ${exe})
  if(NOT step_output STREQUAL expected)
    message(FATAL_ERROR "${what} printed\n[${step_output}]\ninstead of\n[${expected}]")
  endif()
  message(STATUS "${what}: ok")
endfunction()
