# A data argument of a type the engine does not take does not compile, and
# the compiler's message names the field and the types it takes; an Eigen
# expression without direct access does not compile either, and the message
# says to evaluate it first.
#
# Included by tests/CMakeLists.txt, this file registers one test for each
# case below; run with cmake -P it is the check of one of them: it compiles
# (syntax only) a small program holding the case's code ("~" stands for
# ";", which would split the list) and requires the
# compilation to fail with the message in the compiler's output.  Every
# accepted form is compiled and run by test_data_views and test_eigen_views.
set(bad_data
  "idat_of_double@tably(e, \"$I\", {.idat = std::vector<double>{1.5}})@tably_data::idat takes"
  "idat_of_char@char s[] = \"ab\"~ tably(e, \"$I\", {.idat = s})@tably_data::idat takes"
  "idat_of_bool@const bool b[] = {true}~ tably(e, \"$I\", {.idat = b})@tably_data::idat takes"
  "idat_of_pointer@const int* p = nullptr~ tably(e, \"$I\", {.idat = p})@tably_data::idat takes"
  "ix_of_float@tably(e, \"$X\", {.ix = std::vector<float>{1}})@tably_data::ix takes"
  "rdat_of_long_double@const long double r[] = {1}~ tably(e, \"$R\", {.rdat = r})@tably_data::rdat takes"
  "rdat_of_int@tably(e, \"$R\", {.rdat = std::vector<int>{1}})@tably_data::rdat takes"
  "zdat_of_double@tably(e, \"$ZR\", {.zdat = std::vector<double>{1}})@tably_data::zdat takes"
  "imat_of_double@const double m[] = {1}~ tably(e, \"$M\", {.imat = tably_d_m::matrix_view<double>{m, 1, 1}})@tably_data::imat takes"
  "rmat_of_a_vector@tably(e, \"$A\", {.rmat = std::vector<double>{1}})@tably_data::rmat takes"
  "zmat_of_float@const float m[] = {1}~ tably(e, \"$ZA\", {.zmat = tably_d_m::row_major(m, 1, 1)})@tably_data::zmat takes"
  "eigen_without_direct_access@Eigen::MatrixXd a(2, 2), b(2, 2)~ tably(e, \"$A\", {.rmat = tably_d_m::eigen_view(a + b)})@evaluate the expression first")

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  foreach(c ${bad_data})
    string(REPLACE "@" ";" parts "${c}")
    list(GET parts 0 name)
    if(name STREQUAL CASE)
      list(GET parts 1 code)
      string(REPLACE "~" ";" code "${code}")
      list(GET parts 2 message)
    endif()
  endforeach()
  if(NOT DEFINED code)
    message(FATAL_ERROR "no case ${CASE}")
  endif()
  file(MAKE_DIRECTORY ${WORK_DIR})
  set(src ${WORK_DIR}/${CASE}.cpp)
  set(includes "#include <vector>\n#include <tably/tably.hpp>\n")
  set(flags -I${INCLUDE_DIR})
  if(CASE MATCHES "^eigen")
    string(APPEND includes "#include <Eigen/Core>\n#include <tably/eigen.hpp>\n")
    list(APPEND flags -isystem ${EIGEN_DIR})
  endif()
  file(WRITE ${src} "${includes}\nvoid print(tably_d_m::tably_ty& e) {\n  ${code};\n}\n")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${src}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${CASE} compiled:\n${code}")
  endif()
  string(FIND "${out}${err}" "${message}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${CASE} failed to compile without naming \"${message}\":\n${out}${err}")
  endif()
  message(STATUS "${CASE} does not compile: ${message}")
  return()
endif()

# The Eigen case needs Eigen's headers (tests/eigen.cmake reports them missing).
find_package(Eigen3 3.3 QUIET NO_MODULE)
set(eigen_dir "")
if(TARGET Eigen3::Eigen)
  get_target_property(eigen_dirs Eigen3::Eigen INTERFACE_INCLUDE_DIRECTORIES)
  list(GET eigen_dirs 0 eigen_dir)
endif()
foreach(c ${bad_data})
  string(REPLACE "@" ";" parts "${c}")
  list(GET parts 0 name)
  if(name MATCHES "^eigen" AND eigen_dir STREQUAL "")
    continue()
  endif()
  add_test(NAME data_compile.${name}
    COMMAND ${CMAKE_COMMAND} -DCASE=${name} -DCXX=${CMAKE_CXX_COMPILER}
            -DINCLUDE_DIR=${PROJECT_SOURCE_DIR}/include -DEIGEN_DIR=${eigen_dir}
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/data_compile
            -P ${CMAKE_CURRENT_LIST_FILE})
endforeach()
