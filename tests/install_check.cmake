# Outside programs built against an installed copy: the project is installed
# into a fresh prefix under the build tree, then a CMake project that uses
# find_package(tably) (with C and C++, and with C alone) and a plain C program
# compiled with the flags of pkg-config are built against that copy and run.
add_test(NAME install_consumers
  COMMAND ${CMAKE_COMMAND}
    -DBUILD_DIR=${PROJECT_BINARY_DIR}
    -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/install
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/install_consumers
    -DGENERATOR=${CMAKE_GENERATOR}
    -DC_COMPILER=${CMAKE_C_COMPILER}
    -DCXX_COMPILER=${CMAKE_CXX_COMPILER}
    -DBUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DSANITIZE=${TABLY_SANITIZE}
    -DSHARED=$<STREQUAL:${tably_type},SHARED_LIBRARY>
    -DREADELF=${CMAKE_READELF}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/install/check.cmake)
set_tests_properties(install_consumers PROPERTIES TIMEOUT 300)
