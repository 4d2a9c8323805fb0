# The README's two set-up commands.
#
# Included by tests/CMakeLists.txt, this file registers the test; run with
# cmake -P it is the test: it reads the indented commands of the README's
# "Set-up" section, requires exactly two (the demonstration program's, then
# the tests'), requires .ci/run to run the test command word for word, and
# runs the demonstration command from the source tree with its build
# directory replaced by a fresh one: cttably must print its expected output,
# and no test program may have been built.  (Not in sanitizer builds.)
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  file(READ ${SOURCE_DIR}/README.md readme)
  string(FIND "${readme}" "\n## Set-up\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md has no section \"Set-up\"")
  endif()
  string(SUBSTRING "${readme}" ${at} -1 section)
  string(SUBSTRING "${section}" 1 -1 section)
  string(FIND "${section}" "\n## " end)
  if(NOT end EQUAL -1)
    string(SUBSTRING "${section}" 0 ${end} section)
  endif()
  string(REGEX MATCHALL "\n    [^\n]+" commands "${section}")
  list(LENGTH commands n)
  if(NOT n EQUAL 2)
    message(FATAL_ERROR "the README's Set-up section shows ${n} commands, not two:\n${commands}")
  endif()
  list(GET commands 0 demo)
  list(GET commands 1 tests)
  string(STRIP "${demo}" demo)
  string(STRIP "${tests}" tests)
  if(NOT demo MATCHES "--target cttably && \\./build/cttably$")
    message(FATAL_ERROR "the first command builds and runs more than cttably: ${demo}")
  endif()
  if(NOT tests MATCHES "ctest --test-dir build -j ")
    message(FATAL_ERROR "the second command does not run the tests in parallel: ${tests}")
  endif()

  file(STRINGS ${SOURCE_DIR}/.ci/run ci_lines)
  if(NOT tests IN_LIST ci_lines)
    message(FATAL_ERROR ".ci/run does not run the README's test command as a line of its own:\n  ${tests}")
  endif()

  file(REMOVE_RECURSE ${WORK_DIR})
  string(REPLACE "-B build " "-B ${WORK_DIR} " command "${demo}")
  string(REPLACE "--build build " "--build ${WORK_DIR} " command "${command}")
  string(REPLACE "./build/" "${WORK_DIR}/" command "${command}")
  execute_process(COMMAND sh -c "${command}" WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the demonstration command failed (${rc}): ${command}\n${out}\n${err}")
  endif()
  # The output of the build comes first, then what cttably prints.
  file(READ ${GOLDEN} expected)
  string(LENGTH "${out}" n_out)
  string(LENGTH "${expected}" n_expected)
  set(printed "")
  if(n_out GREATER_EQUAL n_expected)
    math(EXPR from "${n_out} - ${n_expected}")
    string(SUBSTRING "${out}" ${from} -1 printed)
  endif()
  if(NOT printed STREQUAL expected)
    message(FATAL_ERROR "the demonstration command did not end with cttably's expected output:\n${out}")
  endif()
  file(GLOB_RECURSE tests_built ${WORK_DIR}/tests/test_* ${WORK_DIR}/tests/ctest_* ${WORK_DIR}/tests/guide/guide_example_*)
  list(FILTER tests_built INCLUDE REGEX "/(c?test|guide_example)_[A-Za-z0-9_]+$")
  if(tests_built)
    message(FATAL_ERROR "the demonstration command built test programs: ${tests_built}")
  endif()
  message(STATUS "the demonstration command built and ran cttably alone; .ci/run runs the test command")
elseif(NOT TABLY_SANITIZE AND NOT "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}" MATCHES "-fsanitize")
  # The commands build without sanitizers: a sanitizer build leaves the test
  # to the ordinary one.
  add_test(NAME readme_commands
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/readme_commands
      -DGOLDEN=${CMAKE_CURRENT_LIST_DIR}/golden/cttably.out -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(readme_commands PROPERTIES TIMEOUT 300)
endif()
