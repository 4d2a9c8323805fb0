# Run by the test python_install (cmake -P): installs the module's component
# into a fresh prefix and imports the installed copy.
#   -DBUILD_DIR=<build tree> -DPREFIX=<fresh prefix> -DPYTHON=<interpreter>
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --component python
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install --component python failed:\n${out}${err}")
endif()
file(GLOB_RECURSE modules LIST_DIRECTORIES false ${PREFIX}/*)
list(LENGTH modules n)
if(NOT n EQUAL 1 OR NOT modules MATCHES "/tably[.][^/]*[.]so$")
  message(FATAL_ERROR "expected the module alone under ${PREFIX}, found: ${modules}")
endif()
get_filename_component(site ${modules} DIRECTORY)
execute_process(COMMAND ${PYTHON} -c
  "import sys; sys.path.insert(0, sys.argv[1]); import tably; assert tably.__file__.startswith(sys.argv[1]); tably.print('the installed module')"
  ${site}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "the installed module\n")
  message(FATAL_ERROR "importing the installed module from ${site} failed (${rc}):\n${out}${err}")
endif()
message(STATUS "installed as ${modules}")
