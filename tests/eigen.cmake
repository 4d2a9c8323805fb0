# Eigen objects printed in place (include/tably/eigen.hpp): a GoogleTest
# program built against Debian's libeigen3-dev.  The library never needs
# Eigen; the tests do, as they need GoogleTest.
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
add_executable(test_eigen_views ${CMAKE_CURRENT_LIST_DIR}/eigen/test_eigen_views.cpp)
target_compile_options(test_eigen_views PRIVATE ${tably_warnings})
target_link_libraries(test_eigen_views PRIVATE tably_test_support tably::tably Eigen3::Eigen GTest::gtest_main)
gtest_discover_tests(test_eigen_views DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
