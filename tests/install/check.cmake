# Run by the test install_consumers (cmake -P).  Installs the build tree
# BUILD_DIR into WORK_DIR/prefix, builds the outside programs of SOURCE_DIR
# against that copy alone, runs them and compares what they print.  SHARED
# tells whether the library is shared; SANITIZE_FLAGS are the -fsanitize
# options it was built with, which every program linking it needs as well.
cmake_minimum_required(VERSION 3.25)

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

set(san_flags "${SANITIZE_FLAGS}")
separate_arguments(san_args UNIX_COMMAND "${san_flags}")
include(${CMAKE_CURRENT_LIST_DIR}/steps.cmake)

# The programs link the kind of library that was built: a shared one under
# its soname, a static one not at all at run time.
function(expect_linked what exe)
  step("reading the dynamic section of ${what}" ${READELF} -d ${exe})
  if(SHARED AND NOT step_output MATCHES "NEEDED[^\n]*\\[libtably\\.so\\.0\\]")
    message(FATAL_ERROR "${what} does not need libtably.so.0:\n${step_output}")
  elseif(NOT SHARED AND step_output MATCHES "libtably")
    message(FATAL_ERROR "${what} needs a shared libtably, but the library is static:\n${step_output}")
  endif()
endfunction()

step("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# 1. find_package(tably): a C++ program that asks for no language level and a
#    C program in one project, and a C program in a project of C alone.
foreach(project consumer c_only)
  step("configuring the find_package project ${project}"
    ${CMAKE_COMMAND} -S ${SOURCE_DIR}/${project} -B ${WORK_DIR}/${project} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    -DCMAKE_PREFIX_PATH=${prefix} -DTABLY_EXPECTED_PREFIX=${prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_C_FLAGS=${san_flags}" "-DCMAKE_CXX_FLAGS=${san_flags}"
    "-DCMAKE_EXE_LINKER_FLAGS=${san_flags}")
  step("building the find_package project ${project}" ${CMAKE_COMMAND} --build ${WORK_DIR}/${project})
endforeach()
expect_output("find_package, C++" ${WORK_DIR}/consumer/consumer_cxx "find_package from C++: 3 + 4\n")
expect_output("find_package, C" ${WORK_DIR}/consumer/consumer_c "find_package from C: 42\n")
expect_output("find_package, C-only project" ${WORK_DIR}/c_only/c_only "find_package from C: 42\n")
expect_linked("the C-only project's program" ${WORK_DIR}/c_only/c_only)

# 2. pkg-config --cflags --libs tably, seeing the installed copy only; the
#    program finds a shared library through its run path.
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
step("pkg-config libdir" ${PKG_CONFIG} --variable=libdir tably)
string(STRIP "${step_output}" pc_libdir)
step("compiling the pkg-config program"
  ${C_COMPILER} -std=c99 -pedantic -Werror -Wall -Wextra ${san_args}
  ${SOURCE_DIR}/pkgconfig_consumer.c ${pc_flags} -Wl,-rpath,${pc_libdir} -o ${WORK_DIR}/pkgconfig_consumer)
expect_output("pkg-config, C" ${WORK_DIR}/pkgconfig_consumer "pkg-config from C: 42 and [ok]\n")
expect_linked("the pkg-config program" ${WORK_DIR}/pkgconfig_consumer)
