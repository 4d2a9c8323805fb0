# The tests of the Python module (python/tests), run by pytest when the
# module is built (-DTABLY_PYTHON=ON).
if(NOT TARGET tably_python)
  return()
endif()
execute_process(COMMAND ${tably_python_executable} -c "import pytest" RESULT_VARIABLE tably_pytest_missing
  OUTPUT_QUIET ERROR_QUIET)
if(tably_pytest_missing)
  message(FATAL_ERROR "TABLY_PYTHON: ${tably_python_executable} cannot import pytest (Debian: python3-pytest)")
endif()
add_test(NAME python_module
  COMMAND ${tably_python_executable} -m pytest -q -p no:cacheprovider ${PROJECT_SOURCE_DIR}/python/tests)
set_tests_properties(python_module PROPERTIES
  ENVIRONMENT "PYTHONPATH=${tably_python_dir};PYTHONDONTWRITEBYTECODE=1"
  TIMEOUT 300)
if(TABLY_INSTALL)
  add_test(NAME python_install
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/python_install
      -DPYTHON=${tably_python_executable} -P ${PROJECT_SOURCE_DIR}/python/tests/install.cmake)
endif()
