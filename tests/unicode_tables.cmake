# The display-width tables are what tools/unicode_width.py makes of the
# Unicode Character Database.  Included by tests/CMakeLists.txt, this file
# registers the test when Debian's unicode-data package is installed
# (.ci/run installs it); run with cmake -P it is the test: it regenerates
# include/tably/unicode_width.hpp into OUT and requires it to equal the
# committed file.
if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${PYTHON} ${SOURCE_DIR}/tools/unicode_width.py ${UCD}
                  OUTPUT_FILE ${OUT} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "tools/unicode_width.py failed (${rc})")
  endif()
  file(READ ${OUT} made)
  file(READ ${SOURCE_DIR}/include/tably/unicode_width.hpp committed)
  if(NOT made STREQUAL committed)
    message(FATAL_ERROR "include/tably/unicode_width.hpp differs from what tools/unicode_width.py makes "
                        "of ${UCD} (see ${OUT}): regenerate it")
  endif()
  message(STATUS "include/tably/unicode_width.hpp is what ${UCD} gives")
  return()
endif()

set(unicode_data_dir /usr/share/unicode)
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_FOUND AND EXISTS ${unicode_data_dir}/UnicodeData.txt AND EXISTS ${unicode_data_dir}/EastAsianWidth.txt)
  add_test(NAME unicode_tables
    COMMAND ${CMAKE_COMMAND} -DPYTHON=${Python3_EXECUTABLE} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DUCD=${unicode_data_dir} -DOUT=${CMAKE_CURRENT_BINARY_DIR}/unicode_width.hpp
            -P ${CMAKE_CURRENT_LIST_FILE})
endif()
