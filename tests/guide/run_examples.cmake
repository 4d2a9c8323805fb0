# The test guide_examples (run with cmake -P): reads docs/guide.md again,
# runs the program of every example, and requires its exit status (0 unless a
# status block gives another) and standard output and standard error equal to
# the example's blocks, byte for byte.
# Every example is run, each in an empty directory of its own; the failures
# are listed at the end with a diff of what differs.
#
#   -DGUIDE=<docs/guide.md> -DGUIDE_DIR=<where the example programs are>
#   -DEXE_SUFFIX=<suffix of executables, usually empty>
#   -DPYTHON=<interpreter> -DPYTHON_PATH=<directory of the module tably>
#                          (without them the Python examples are skipped)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/read_guide.cmake)

guide_read(${GUIDE})
if(NOT guide_error STREQUAL "")
  message(FATAL_ERROR "${GUIDE}: ${guide_error}")
endif()
if(guide_count EQUAL 0)
  message(FATAL_ERROR "${GUIDE}: no examples found")
endif()

set(failures "")
set(failed 0)
set(skipped 0)
foreach(i RANGE 1 ${guide_count})
  guide_name(${i} name)
  set(where "${GUIDE}:${guide_${i}_line}")
  guide_source(${i} ${GUIDE} src)
  set(ext cpp)
  set(run ${GUIDE_DIR}/${name}${EXE_SUFFIX})
  if(guide_${i}_lang STREQUAL "c")
    set(ext c)
  elseif(guide_${i}_lang STREQUAL "python")
    set(ext py)
    if(NOT DEFINED PYTHON)
      math(EXPR skipped "${skipped} + 1")
      continue()
    endif()
    set(run ${CMAKE_COMMAND} -E env PYTHONPATH=${PYTHON_PATH} PYTHONDONTWRITEBYTECODE=1
      ${PYTHON} ${GUIDE_DIR}/${name}.py)
  endif()
  set(built "")
  if(EXISTS ${GUIDE_DIR}/${name}.${ext})
    file(READ ${GUIDE_DIR}/${name}.${ext} built)
  endif()
  if(NOT built STREQUAL src)
    string(APPEND failures "${where}: the example changed since the last build; build again\n")
    math(EXPR failed "${failed} + 1")
    continue()
  endif()

  set(run_dir ${GUIDE_DIR}/run/${name})
  file(REMOVE_RECURSE ${run_dir})
  file(MAKE_DIRECTORY ${run_dir})
  execute_process(COMMAND ${run}
    WORKING_DIRECTORY ${run_dir} TIMEOUT 60
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)

  set(problems "")
  if(NOT status STREQUAL guide_${i}_status)
    string(APPEND problems "  exit status '${status}', expected ${guide_${i}_status}\n")
  endif()
  foreach(stream out err)
    if(stream STREQUAL "out")
      set(label "standard output")
      set(block "the output block at line ${guide_${i}_out_line}")
    else()
      set(label "standard error")
      set(block "its stderr block")
    endif()
    if(NOT ${stream} STREQUAL guide_${i}_${stream})
      file(WRITE ${run_dir}/expected.${stream} "${guide_${i}_${stream}}")
      file(WRITE ${run_dir}/actual.${stream} "${${stream}}")
      execute_process(COMMAND diff -u expected.${stream} actual.${stream}
        WORKING_DIRECTORY ${run_dir} OUTPUT_VARIABLE difference)
      string(APPEND problems "  ${label} differs from ${block}:\n${difference}")
    endif()
  endforeach()
  if(NOT problems STREQUAL "")
    string(APPEND failures "${where}: example ${i} (${name}):\n${problems}")
    math(EXPR failed "${failed} + 1")
  endif()
endforeach()

if(failed GREATER 0)
  message("${failures}")
  message(FATAL_ERROR "${failed} of ${guide_count} guide examples failed")
endif()
if(skipped GREATER 0)
  math(EXPR ran "${guide_count} - ${skipped}")
  message(STATUS "all ${ran} guide examples run print what the guide shows; the ${skipped} Python examples need -DTABLY_PYTHON=ON")
else()
  message(STATUS "all ${guide_count} guide examples print what the guide shows")
endif()
