# tably inside larger builds, and on its own without GoogleTest.
#
# Included by tests/CMakeLists.txt, this file registers the tests; run with
# cmake -P it is the test named by CHECK:
#   subproject_consumers  builds the projects of tests/subproject, which take
#                         tably with add_subdirectory and with FetchContent,
#                         runs their program and their tests (only their own:
#                         ctest lists one test) and installs them (only their
#                         program is installed);
#   subproject_consumers_c  the same projects as builds of C alone (no C++
#                         enabled by the consumer, a program in C);
#   configure_without_gtest  configures tably as the top-level project with
#                         BUILD_TESTING=OFF while GoogleTest cannot be found,
#                         and builds the library and the demonstration program;
#                         then with the tests left on: the demonstration
#                         program still builds, and the one test there is
#                         fails, naming GoogleTest.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  include(${TABLY_SOURCE_DIR}/tests/install/steps.cmake)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR})
  set(common -G ${GENERATOR} -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DTABLY_SOURCE_DIR=${TABLY_SOURCE_DIR})

  if(CHECK MATCHES "^subproject_consumers(_c)?$")
    if(CHECK STREQUAL "subproject_consumers_c")
      set(language C)
      set(printed "subproject from C: 3 + 4\n")
    else()
      set(language CXX)
      set(printed "subproject: 3 + 4\n")
    endif()
    foreach(kind add_subdirectory fetchcontent)
      set(build ${WORK_DIR}/${kind})
      step("configuring the ${kind} consumer in ${language}" ${CMAKE_COMMAND}
        -S ${TABLY_SOURCE_DIR}/tests/subproject/${kind} -B ${build} ${common}
        -DFETCHCONTENT_FULLY_DISCONNECTED=ON -DCONSUMER_LANGUAGE=${language})
      step("building the ${kind} consumer" ${CMAKE_COMMAND} --build ${build})
      expect_output("the ${kind} consumer in ${language}" ${build}/subproject_consumer "${printed}")
      step("listing the tests of the ${kind} consumer" ${CMAKE_CTEST_COMMAND} --test-dir ${build} -N)
      if(NOT step_output MATCHES "consumer_runs" OR NOT step_output MATCHES "Total Tests: 1\n")
        message(FATAL_ERROR "the ${kind} consumer has other tests than its own:\n${step_output}")
      endif()
      step("running the tests of the ${kind} consumer" ${CMAKE_CTEST_COMMAND} --test-dir ${build})
      step("installing the ${kind} consumer" ${CMAKE_COMMAND} --install ${build} --prefix ${build}-prefix)
      file(GLOB_RECURSE installed RELATIVE ${build}-prefix ${build}-prefix/*)
      if(NOT installed STREQUAL "bin/subproject_consumer")
        message(FATAL_ERROR "installing the ${kind} consumer installed [${installed}], not its program alone")
      endif()
      message(STATUS "${kind}: only the library was built and nothing of tably installed")
    endforeach()
  elseif(CHECK STREQUAL "configure_without_gtest")
    set(build ${WORK_DIR}/build)
    step("configuring without GoogleTest" ${CMAKE_COMMAND} -S ${TABLY_SOURCE_DIR} -B ${build} ${common}
      -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DBUILD_TESTING=OFF)
    step("building without GoogleTest" ${CMAKE_COMMAND} --build ${build})
    foreach(f cttably libtably.a)
      if(NOT EXISTS ${build}/${f})
        message(FATAL_ERROR "${f} was not built")
      endif()
    endforeach()
    step("listing the tests" ${CMAKE_CTEST_COMMAND} --test-dir ${build} -N)
    if(NOT step_output MATCHES "Total Tests: 0\n")
      message(FATAL_ERROR "BUILD_TESTING=OFF left tests:\n${step_output}")
    endif()

    set(build ${WORK_DIR}/tests-on)
    step("configuring with the tests on, without GoogleTest" ${CMAKE_COMMAND} -S ${TABLY_SOURCE_DIR} -B ${build}
      ${common} -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
    step("building the demonstration program" ${CMAKE_COMMAND} --build ${build} --target cttably)
    execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${build} --output-on-failure
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(rc EQUAL 0 OR NOT out MATCHES "Total Tests: 1\n|out of 1\n" OR NOT out MATCHES "GoogleTest was not found")
      message(FATAL_ERROR "the tests of a build without GoogleTest did not fail naming it (${rc}):\n${out}${err}")
    endif()
  else()
    message(FATAL_ERROR "unknown CHECK '${CHECK}'")
  endif()
else()
  foreach(check subproject_consumers subproject_consumers_c configure_without_gtest)
    add_test(NAME ${check}
      COMMAND ${CMAKE_COMMAND}
        -DCHECK=${check}
        -DTABLY_SOURCE_DIR=${PROJECT_SOURCE_DIR}
        -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/${check}
        -DGENERATOR=${CMAKE_GENERATOR}
        -DC_COMPILER=${CMAKE_C_COMPILER}
        -DCXX_COMPILER=${CMAKE_CXX_COMPILER}
        -DBUILD_TYPE=${CMAKE_BUILD_TYPE}
        -P ${CMAKE_CURRENT_LIST_FILE})
    set_tests_properties(${check} PROPERTIES TIMEOUT 300)
  endforeach()
endif()
