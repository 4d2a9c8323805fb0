# Run by the test install_consumers (cmake -P).  Installs the build tree
# BUILD_DIR into WORK_DIR/prefix, builds the outside programs of SOURCE_DIR
# against that copy alone, runs them and compares what they print.
cmake_minimum_required(VERSION 3.25)

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

set(san_flags "")
if(SANITIZE)
  set(san_flags "-fsanitize=${SANITIZE}")
endif()

# Runs a command; a failure ends the check with the command's output.
function(step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

function(expect_output what exe expected)
  step("running ${what}" ${exe})
  if(NOT step_output STREQUAL expected)
    message(FATAL_ERROR "${what} printed\n[${step_output}]\ninstead of\n[${expected}]")
  endif()
  message(STATUS "${what}: ok")
endfunction()

step("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# 1. find_package(tably): a C++ and a C program.
step("configuring the find_package project"
  ${CMAKE_COMMAND} -S ${SOURCE_DIR}/consumer -B ${WORK_DIR}/consumer -G ${GENERATOR}
  -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
  -DCMAKE_PREFIX_PATH=${prefix} -DTABLY_EXPECTED_PREFIX=${prefix}
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
  -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  "-DCMAKE_C_FLAGS=${san_flags}" "-DCMAKE_CXX_FLAGS=${san_flags}"
  "-DCMAKE_EXE_LINKER_FLAGS=${san_flags}")
step("building the find_package project" ${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
expect_output("find_package, C++" ${WORK_DIR}/consumer/consumer_cxx "find_package from C++: 3 + 4\n")
expect_output("find_package, C" ${WORK_DIR}/consumer/consumer_c "find_package from C: 42\n")

# 2. pkg-config --cflags --libs tably, seeing the installed copy only.
find_program(PKG_CONFIG pkg-config REQUIRED)
file(GLOB_RECURSE pc_files ${prefix}/tably.pc)
list(LENGTH pc_files n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "expected one installed tably.pc, found: ${pc_files}")
endif()
get_filename_component(pc_dir ${pc_files} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
set(ENV{PKG_CONFIG_LIBDIR} ${pc_dir})
step("pkg-config" ${PKG_CONFIG} --cflags --libs tably)
string(STRIP "${step_output}" pc_flags)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
step("compiling the pkg-config program"
  ${C_COMPILER} -std=c99 -pedantic -Werror -Wall -Wextra ${san_flags}
  ${SOURCE_DIR}/pkgconfig_consumer.c ${pc_flags} -o ${WORK_DIR}/pkgconfig_consumer)
expect_output("pkg-config, C" ${WORK_DIR}/pkgconfig_consumer "pkg-config from C: 42 and [ok]\n")
