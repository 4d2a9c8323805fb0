# What a shared libtably exports.
#
# Included by tests/CMakeLists.txt, this file registers the tests; run with
# cmake -P it is the check.  It lists the library's dynamic symbols with
# `nm -D --defined-only`, demangled, and compares them with the interface as
# the installed headers declare it: every function marked TABLY_API (as
# NAME for C, NAMESPACE::NAME(...) for C++, in a namespace the headers open)
# and every member of a class marked TABLY_API.  Each of those must be
# exported and nothing else may be.  With a static libtably the check runs on
# a shared library linked from the same objects.  A second test runs the
# check on a library with known leaks and requires it to name exactly those.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  # The headers without comments and preprocessor lines.
  file(GLOB headers ${HEADERS}/*.h ${HEADERS}/*.hpp)
  set(code "")
  foreach(h ${headers})
    file(READ ${h} text)
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " text "${text}")
    string(REGEX REPLACE "//[^\n]*" "" text "${text}")
    string(REGEX REPLACE "(^|\n)[ \t]*#[^\n]*" "\\1" text "${text}")
    string(APPEND code "${text}\n")
  endforeach()

  set(id "[A-Za-z_][A-Za-z0-9_]*")
  set(ws "[ \t\r\n]")
  # The names declared by the matches of `pattern`: the (qualified) name that
  # ends each match, before its "(" or "{".
  function(declared_names pattern out)
    string(REGEX MATCHALL "${pattern}" matches "${code}")
    set(names "")
    foreach(m ${matches})
      string(REGEX MATCH "([A-Za-z0-9_:]+)${ws}*[({]?$" name "${m}")
      set(name "${CMAKE_MATCH_1}")
      list(APPEND names ${name})
    endforeach()
    list(REMOVE_DUPLICATES names)
    set(${out} ${names} PARENT_SCOPE)
  endfunction()
  declared_names("TABLY_API([^;{}()]*[^A-Za-z0-9_])?${id}${ws}*\\(" functions)
  declared_names("(class|struct)${ws}+TABLY_API${ws}+${id}" classes)
  declared_names("namespace${ws}+${id}(::${id})*${ws}*{" namespaces)
  if(NOT functions)
    message(FATAL_ERROR "found no function marked TABLY_API in ${HEADERS}")
  endif()
  # The interface name a demangled symbol belongs to, or "" when it belongs
  # to none.  A C function is NAME; a C++ one NAMESPACE::NAME(...) or, as a
  # member, NAMESPACE::CLASS::NAME(...) (~NAME for a destructor), with an ABI
  # tag before the "(" when it returns a string; a class marked as a whole
  # owns its members, type information and virtual table.
  function(interface_name symbol out)
    set(${out} "" PARENT_SCOPE)
    if(symbol IN_LIST functions)
      set(${out} ${symbol} PARENT_SCOPE)
      return()
    endif()
    string(REGEX REPLACE "^(typeinfo name|typeinfo|vtable) for " "" bare "${symbol}")
    if(NOT bare MATCHES "^([A-Za-z0-9_:~]+)(\\[abi:[A-Za-z0-9_]+\\])*(\\(|$)")
      return()
    endif()
    set(qualified "${CMAKE_MATCH_1}")
    set(call "${CMAKE_MATCH_3}")
    foreach(ns ${namespaces})
      if(NOT qualified MATCHES "^${ns}::(.*)$")
        continue()
      endif()
      set(rest "${CMAKE_MATCH_1}")
      if(rest IN_LIST classes)
        set(${out} ${rest} PARENT_SCOPE)
        return()
      endif()
      if(rest MATCHES "^(${id})::(.*)$")
        set(scope "${CMAKE_MATCH_1}")
        set(name "${CMAKE_MATCH_2}")
        if(scope IN_LIST classes)
          set(${out} ${scope} PARENT_SCOPE)
          return()
        endif()
        if(NOT scope IN_LIST functions)
          return()
        endif()
      else()
        set(name "${rest}")
      endif()
      string(REGEX REPLACE "^~" "" name "${name}")
      if(call AND name IN_LIST functions)
        set(${out} ${name} PARENT_SCOPE)
      endif()
      return()
    endforeach()
  endfunction()

  execute_process(COMMAND ${NM} -D --defined-only -C ${LIBRARY}
    OUTPUT_VARIABLE listing RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} -D --defined-only ${LIBRARY} failed (${rc}): ${err}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(leaks "")
  set(exported "")
  set(seen "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.+)$")
      message(FATAL_ERROR "unexpected line from nm: ${line}")
    endif()
    set(symbol "${CMAKE_MATCH_1}")
    # Symbols of the linker's own; AddressSanitizer's marks of exported
    # variables (the variable itself is judged on its own line); the type
    # information of function types that clang's function check emits (with
    # a type of the engine in it, it would be hidden with that type).
    if(symbol MATCHES "^(_init|_fini|_edata|_end|__bss_start)$" OR symbol MATCHES "^__odr_asan[.]"
       OR symbol MATCHES "^typeinfo (name )?for [^()]*\\(.*\\)$")
      continue()
    endif()
    interface_name("${symbol}" name)
    if(name)
      list(APPEND exported "${symbol}")
      list(APPEND seen ${name})
    else()
      list(APPEND leaks "${symbol}")
    endif()
  endforeach()
  set(missing ${functions} ${classes})
  if(seen)
    list(REMOVE_ITEM missing ${seen})
  endif()

  list(SORT leaks)
  list(LENGTH functions n_functions)
  list(LENGTH exported n_exported)
  message(STATUS "${n_functions} interface functions marked TABLY_API; ${n_exported} exported symbols belong to them")
  set(failed FALSE)
  # Reports a list, one item a line.
  macro(report_list items what)
    string(REPLACE ";" "\n  " items_text "${items}")
    message(SEND_ERROR "${what}:\n  ${items_text}")
    set(failed TRUE)
  endmacro()
  if(missing)
    report_list("${missing}" "marked TABLY_API but not exported by ${LIBRARY}")
  endif()
  set(expected "")
  if(EXPECT_KNOWN_LEAKS)
    set(expected
      "dtablycall_m::leaked_slots"
      "dtablycall_m::tably(int)"
      "leaked_c_entry"
      "tably_d_m::leaked_engine_helper(int)")
  endif()
  if(NOT leaks STREQUAL expected)
    report_list("${leaks}" "exported by ${LIBRARY} but not part of the interface (expected: [${expected}])")
  endif()
  if(failed)
    message(FATAL_ERROR "exported-symbol check failed")
  endif()
else()
  if(tably_type STREQUAL "SHARED_LIBRARY")
    set(tably_exports tably)
  else()
    add_library(tably_exports_probe SHARED $<TARGET_OBJECTS:tably_objects>)
    target_link_libraries(tably_exports_probe PRIVATE Threads::Threads)
    tably_hide_instantiations(tably_exports_probe)
    set(tably_exports tably_exports_probe)
  endif()
  add_library(tably_leaks_probe SHARED symbols/leaks.cpp $<TARGET_OBJECTS:tably_objects>)
  target_include_directories(tably_leaks_probe PRIVATE ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(tably_leaks_probe PRIVATE Threads::Threads)
  set_target_properties(tably_leaks_probe PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  tably_hide_instantiations(tably_leaks_probe)
  foreach(t exported_symbols exported_symbols_finds_leaks)
    if(t STREQUAL "exported_symbols")
      set(lib ${tably_exports})
      set(known OFF)
    else()
      set(lib tably_leaks_probe)
      set(known ON)
    endif()
    add_test(NAME ${t}
      COMMAND ${CMAKE_COMMAND}
        -DLIBRARY=$<TARGET_FILE:${lib}>
        -DNM=${CMAKE_NM}
        -DHEADERS=${PROJECT_SOURCE_DIR}/include/tably
        -DEXPECT_KNOWN_LEAKS=${known}
        -P ${CMAKE_CURRENT_LIST_FILE})
  endforeach()
endif()
