# Outside programs built against an installed copy: the project is installed
# into a fresh prefix under the build tree, then a CMake project that uses
# find_package(tably) (with C and C++, and with C alone) and a plain C program
# compiled with the flags of pkg-config are built against that copy and run.
# Without install rules (TABLY_INSTALL=OFF) there is nothing to check.
if(NOT TABLY_INSTALL)
  return()
endif()
# A library built with sanitizers needs their run-time in every program that
# links it: the consumers get the same -fsanitize options, however they were
# given (TABLY_SANITIZE or the compiler flags).
set(tably_sanitize_flags "")
if(TABLY_SANITIZE)
  list(APPEND tably_sanitize_flags -fsanitize=${TABLY_SANITIZE})
endif()
string(REGEX MATCHALL "-fsanitize=[^ ]+" flags_sanitizers "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}")
list(APPEND tably_sanitize_flags ${flags_sanitizers})
list(REMOVE_DUPLICATES tably_sanitize_flags)
string(JOIN " " tably_sanitize_flags ${tably_sanitize_flags})

add_test(NAME install_consumers
  COMMAND ${CMAKE_COMMAND}
    -DBUILD_DIR=${PROJECT_BINARY_DIR}
    -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/install
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/install_consumers
    -DGENERATOR=${CMAKE_GENERATOR}
    -DC_COMPILER=${CMAKE_C_COMPILER}
    -DCXX_COMPILER=${CMAKE_CXX_COMPILER}
    -DBUILD_TYPE=${CMAKE_BUILD_TYPE}
    "-DSANITIZE_FLAGS=${tably_sanitize_flags}"
    -DSHARED=$<STREQUAL:${tably_type},SHARED_LIBRARY>
    -DREADELF=${CMAKE_READELF}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/install/check.cmake)
set_tests_properties(install_consumers PROPERTIES TIMEOUT 300)
