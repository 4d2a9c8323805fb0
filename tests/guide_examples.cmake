# The users' guide cannot drift: every example of docs/guide.md is a program
# of this build, and the test guide_examples runs each one and compares what
# it prints with the output block below it (tests/guide/read_guide.cmake
# says how examples and output blocks are marked).
include(${CMAKE_CURRENT_LIST_DIR}/guide/read_guide.cmake)

set(guide_file ${PROJECT_SOURCE_DIR}/docs/guide.md)
set(guide_dir ${CMAKE_CURRENT_BINARY_DIR}/guide)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${guide_file})

guide_read(${guide_file})
if(NOT guide_error STREQUAL "")
  # The test reports it; the build goes on with the examples read so far.
  message(WARNING "docs/guide.md: ${guide_error}")
endif()

foreach(i RANGE 1 ${guide_count})
  if(guide_count EQUAL 0)
    break()
  endif()
  guide_name(${i} name)
  guide_source(${i} ${guide_file} src)
  set(ext cpp)
  if(guide_${i}_lang STREQUAL "c")
    set(ext c)
  elseif(guide_${i}_lang STREQUAL "python")
    set(ext py)
  endif()
  # Rewritten only when the example changed, so a new configure does not
  # rebuild every example.
  file(WRITE ${guide_dir}/${name}.${ext}.new "${src}")
  file(COPY_FILE ${guide_dir}/${name}.${ext}.new ${guide_dir}/${name}.${ext} ONLY_IF_DIFFERENT)
  if(ext STREQUAL "py")
    continue()  # a script for the module's interpreter
  endif()
  # An example of tably/eigen.hpp needs Eigen (tests/eigen.cmake reports it missing).
  string(FIND "${src}" "tably/eigen.hpp" uses_eigen)
  if(NOT uses_eigen EQUAL -1 AND NOT TARGET Eigen3::Eigen)
    continue()
  endif()
  add_executable(${name} ${guide_dir}/${name}.${ext})
  target_compile_options(${name} PRIVATE ${tably_warnings})
  target_link_libraries(${name} PRIVATE tably::tably)
  if(NOT uses_eigen EQUAL -1)
    target_link_libraries(${name} PRIVATE Eigen3::Eigen)
  endif()
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX RUNTIME_OUTPUT_DIRECTORY ${guide_dir})
endforeach()

# The Python examples run only when the module is built.
set(guide_python "")
if(TARGET tably_python)
  set(guide_python -DPYTHON=${tably_python_executable} -DPYTHON_PATH=${tably_python_dir})
endif()
add_test(NAME guide_examples
  COMMAND ${CMAKE_COMMAND} -DGUIDE=${guide_file} -DGUIDE_DIR=${guide_dir}
    -DEXE_SUFFIX=${CMAKE_EXECUTABLE_SUFFIX} ${guide_python}
    -P ${CMAKE_CURRENT_LIST_DIR}/guide/run_examples.cmake)
