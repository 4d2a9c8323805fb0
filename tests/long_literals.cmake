# Long literal texts compile with GCC and with clang at their default limits.
#
# Included by tests/CMakeLists.txt, this file registers one test for each
# compiler it finds (g++ and clang++, besides the build's own); run with
# cmake -P it is that test: it compiles (syntax only) literals of up to
# 16,384 characters made of the directives that cost the compile-time check
# most per character, which are checked and must compile; literals far
# longer, which are left to the engine's check at run time and must compile
# too, a bad one included; and a bad literal of exactly 16,384 characters,
# which must not.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  file(MAKE_DIRECTORY ${WORK_DIR})
  # try_literal(name text expect): expect is ON when the text must compile.
  function(try_literal name text expect)
    set(src ${WORK_DIR}/${name}.cpp)
    file(WRITE ${src} "#include <tably/tably.hpp>\n\n"
                      "void print(tably_d_m::tably_ty& e) { tably(e, \"${text}\"); }\n")
    execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${INCLUDE_DIR} ${src}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(LENGTH "${text}" n)
    if(expect AND NOT rc EQUAL 0)
      string(SUBSTRING "${out}${err}" 0 2000 shown)
      message(SEND_ERROR "${name} (${n} characters) did not compile:\n${shown}")
    elseif(NOT expect AND rc EQUAL 0)
      message(SEND_ERROR "${name} (${n} characters) compiled")
    else()
      message(STATUS "${name} (${n} characters): as expected")
    endif()
  endfunction()

  # 16,384 characters each: the pattern repeated, after an opening.
  set(patterns
    "counts||$3 |"
    "complex||$ZR|"
    "user_formats||$FI1|"
    "digits||$D1|"
    "tabs||$T|"
    "lines||$N|"
    "numbers||$I |"
    "dollars||$$|"
    "heading|$H@3Lxx@|1La@|"
    "default_width_heading|$H@5Lxxxx@|La@|")
  foreach(p ${patterns})
    string(REPLACE "|" ";" parts "${p}")
    list(GET parts 0 name)
    list(GET parts 1 opening)
    list(GET parts 2 unit)
    string(REPLACE "@" "|" opening "${opening}")
    string(REPLACE "@" "|" unit "${unit}")
    string(LENGTH "${opening}" lo)
    string(LENGTH "${unit}" lu)
    math(EXPR times "(16384 - ${lo}) / ${lu}")
    string(REPEAT "${unit}" ${times} body)
    set(text "${opening}${body}")
    string(LENGTH "${text}" n)
    math(EXPR pad "16384 - ${n}")
    if(pad GREATER 0)  # plain text in front
      string(REPEAT "x" ${pad} lead)
      set(text "${lead}${text}")
    endif()
    try_literal(checked_${name} "${text}" ON)
  endforeach()

  string(REPEAT "$I " 100000 long)
  try_literal(unchecked_long "${long}" ON)
  string(REPEAT "$$" 150000 long)
  try_literal(unchecked_dollars "${long}" ON)
  try_literal(unchecked_long_and_bad "${long}$q" ON)
  string(REPEAT "a" 16382 body)
  try_literal(checked_bad_at_the_limit "${body}$q" OFF)
  return()
endif()

get_filename_component(build_cxx ${CMAKE_CXX_COMPILER} REALPATH)
set(long_literal_compilers ${build_cxx})
foreach(name g++ clang++)
  find_program(long_literal_${name} NAMES ${name})
  if(long_literal_${name})
    get_filename_component(cxx ${long_literal_${name}} REALPATH)
    list(APPEND long_literal_compilers ${cxx})
  endif()
endforeach()
list(REMOVE_DUPLICATES long_literal_compilers)
foreach(cxx ${long_literal_compilers})
  get_filename_component(cxx_name ${cxx} NAME)
  add_test(NAME long_literals.${cxx_name}
    COMMAND ${CMAKE_COMMAND} -DCXX=${cxx} -DINCLUDE_DIR=${PROJECT_SOURCE_DIR}/include
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/long_literals/${cxx_name} -P ${CMAKE_CURRENT_LIST_FILE})
endforeach()
