# A literal text with an input error, or with text after its $B, does not
# compile; nor does a use of the reader's old namespace.
#
# Included by tests/CMakeLists.txt, this file registers one test for each
# bad literal below; run with cmake -P it is the check of one of them: it
# compiles (syntax only) a small program that passes the literal to tably()
# and requires the compilation to fail with the error's message in the
# compiler's output.  The good literals of every directive are compiled (and
# run) by test_check_text.
set(bad_literals
  "lone_dollar|ab$|Attempt to access text past the end"
  "bad_dollar|Value $q|Following a $, must be A-Z, y, 0-9 or a $.  You have a "
  "bad_count|$3I|J, G, F, T or ' ' must follow a $X.  You have a "
  "lone_o|ok $O|$O is only allowed as part of vector or matrix output."
  "e_digits|$E3x|Two digits must follow a $E"
  "e_first|ab$E34|$E must be the first thing in text."
  "f_letter|$FX5|Letter following $F must be 'I', 'F', 'E' or 'D'.  You have a "
  "f_width|$FF0.1|Field width for a format statement must be > 0"
  "f_text|$FF8|Problem with text of user format."
  "no_format_g|x=$3G|G used with no format defined"
  "no_format_j|$FF5.1$J|J used with no format defined"
  "no_format_z|$ZG|$ZG (or F) used with no format defined"
  "q_letter|$QXI|Letter following $Q must a B, O or Z.  You have a "
  "q_form|$QBW|Second letter following $Q must be an I or a W.  You have a "
  "z_letter|$ZX|An R, F, G, V, or A, must follow $Z.  You have a "
  "zf_letter|$ZFE10.3,xyz|Format letter for $ZF must be 'F', 'E', or 'D'.  You have a "
  "m_confused|$M$O?1$O$O|Confused by text following $O"
  "m_nine|$M$O$O|55|Headings can have at most 9 characters"
  "m_missing|$M$O<1C$O$N|$O missing in matrix format"
  "h_room|$H|4RN|3Rabcd||$H text has insufficient room for heading"
  "h_just|$H|4XNN||C, R, or L (upper case) must be used for column justification"
  "h_no_end|$H|4RN|5|$H text does not end with character following the $H"
  "after_b|$BCounts:$M|Text after $B is never printed"
  "after_b_blank|a=$R$B |Text after $B is never printed"
  "after_b_in_a_heading|$H|4RN|5Lab$B||Text after $B is never printed")

# Names of the reader and checker are not part of the interface: they live
# in tably_d_m::detail, and tably_d_m::reading does not exist.
set(bad_sources
  "reading_namespace|tably_d_m::reading::check(\"x\")|reading")

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  # A source case: an expression that must not compile.
  foreach(c ${bad_sources})
    string(REPLACE "|" ";" parts "${c}")
    list(GET parts 0 name)
    if(name STREQUAL CASE)
      list(GET parts 1 expression)
      list(GET parts 2 message)
      file(MAKE_DIRECTORY ${WORK_DIR})
      set(src ${WORK_DIR}/${CASE}.cpp)
      file(WRITE ${src} "#include <tably/tably.hpp>\n\nauto probe() { return ${expression}; }\n")
      execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${INCLUDE_DIR} ${src}
                      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
      if(rc EQUAL 0)
        message(FATAL_ERROR "${expression} compiled")
      endif()
      string(FIND "${out}${err}" "${message}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "${expression} failed to compile without naming \"${message}\":\n${out}${err}")
      endif()
      message(STATUS "${expression} does not compile")
      return()
    endif()
  endforeach()
  # The case: its name, its text (which may hold "|") and the message.
  foreach(c ${bad_literals})
    string(FIND "${c}" "|" a)
    string(SUBSTRING "${c}" 0 ${a} name)
    if(name STREQUAL CASE)
      math(EXPR a "${a} + 1")
      string(SUBSTRING "${c}" ${a} -1 rest)
      string(FIND "${rest}" "|" b REVERSE)
      string(SUBSTRING "${rest}" 0 ${b} text)
      math(EXPR b "${b} + 1")
      string(SUBSTRING "${rest}" ${b} -1 message)
    endif()
  endforeach()
  if(NOT DEFINED text)
    message(FATAL_ERROR "no case ${CASE}")
  endif()
  file(MAKE_DIRECTORY ${WORK_DIR})
  set(src ${WORK_DIR}/${CASE}.cpp)
  file(WRITE ${src} "#include <tably/tably.hpp>\n\n"
                    "void print(tably_d_m::tably_ty& e, double r) {\n"
                    "  tably(e, \"${text}\", {.rdat = std::span<const double>(&r, 1)});\n"
                    "}\n")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${INCLUDE_DIR} ${src}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc EQUAL 0)
    message(FATAL_ERROR "\"${text}\" compiled")
  endif()
  # GCC shows a quote of a string literal as \'.
  string(REPLACE "'" "\\'" quoted "${message}")
  string(FIND "${out}${err}" "${message}" at)
  string(FIND "${out}${err}" "${quoted}" at_quoted)
  if(at EQUAL -1 AND at_quoted EQUAL -1)
    message(FATAL_ERROR "\"${text}\" failed to compile without naming \"${message}\":\n${out}${err}")
  endif()
  message(STATUS "\"${text}\" does not compile: ${message}")
  return()
endif()

foreach(c ${bad_literals} ${bad_sources})
  string(FIND "${c}" "|" a)
  string(SUBSTRING "${c}" 0 ${a} name)
  add_test(NAME check_text_compile.${name}
    COMMAND ${CMAKE_COMMAND} -DCASE=${name} -DCXX=${CMAKE_CXX_COMPILER}
            -DINCLUDE_DIR=${PROJECT_SOURCE_DIR}/include -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/check_text_compile
            -P ${CMAKE_CURRENT_LIST_FILE})
endforeach()
