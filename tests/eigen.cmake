# Eigen objects printed in place (include/tably/eigen.hpp): a GoogleTest
# program built against Debian's libeigen3-dev.  The library never needs
# Eigen; these tests do.  Without it the build still configures, and a
# failing test eigen_missing says why.
find_package(Eigen3 3.3 QUIET NO_MODULE)
if(NOT TARGET Eigen3::Eigen)
  set(tably_no_eigen "Eigen was not found, so the tests of tably/eigen.hpp were left out of this build: "
                     "install it (Debian: libeigen3-dev) and configure again")
  message(WARNING "${tably_no_eigen}.")
  add_test(NAME eigen_missing COMMAND ${CMAKE_COMMAND} -E echo "${tably_no_eigen}.")
  set_tests_properties(eigen_missing PROPERTIES WILL_FAIL ON)
  return()
endif()
add_executable(test_eigen_views ${CMAKE_CURRENT_LIST_DIR}/eigen/test_eigen_views.cpp)
target_compile_options(test_eigen_views PRIVATE ${tably_warnings})
target_link_libraries(test_eigen_views PRIVATE tably_test_support tably::tably Eigen3::Eigen GTest::gtest_main)
gtest_discover_tests(test_eigen_views DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
