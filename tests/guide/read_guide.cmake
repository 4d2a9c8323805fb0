# Reads the examples of the users' guide, docs/guide.md.
#
# An example is a fenced block whose info string is `cpp`, `c` or `python`.
# The fenced block right below it (only blank lines between) has the info
# string `output`
# and holds what the example writes to standard output, byte for byte; an
# optional `stderr` block right below that holds what it writes to standard
# error (no block: nothing), and an optional `status` block right below those
# the exit status it ends with (no block: 0).  Fenced blocks of any other kind
# are prose.
#
# An example that defines `main` is a whole program.  Any other example is the
# body of a main that the prelude below wraps around it: for C++ the headers
# and a default record `e`; for C a record `e` set up with one slot and one
# thread, released after the example.  `#line` directives point compiler
# messages at the guide.  A Python example is always a whole script, run by
# the interpreter of the module tably (only when the module is built).
#
# guide_read(<file>) sets, in the caller's scope:
#   guide_count             number of examples
#   guide_error             empty, or what is wrong with the blocks of the guide
#   guide_<i>_lang          cpp, c or python             (i = 1 .. guide_count)
#   guide_<i>_line          line of the example's first code line
#   guide_<i>_code          the code
#   guide_<i>_out           expected standard output
#   guide_<i>_out_line      line of the output block's first line
#   guide_<i>_err           expected standard error
#   guide_<i>_status        expected exit status
#
# guide_source(<i> <file> <var>) sets <var> to the source file of example i.

function(guide_count_lines text var)
  string(REGEX MATCHALL "\n" nl "${text}")
  list(LENGTH nl n)
  set(${var} ${n} PARENT_SCOPE)
endfunction()

function(guide_read file)
  file(READ "${file}" text)
  # Every fence line then follows a line end and ends in one.
  set(rest "\n${text}\n")
  set(line 1)          # line of the character after the line end that starts `rest`
  set(count 0)
  set(error "")
  set(expect "")       # what the next fence may be: "output", "stderr", "status" or ""
  while(error STREQUAL "")
    string(FIND "${rest}" "\n```" at)
    if(at EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${rest}" 0 ${at} before)
    guide_count_lines("${before}" nb)
    math(EXPR fence_line "${line} + ${nb}")
    string(STRIP "${before}" gap)
    math(EXPR info_at "${at} + 4")
    string(SUBSTRING "${rest}" ${info_at} -1 rest)
    string(FIND "${rest}" "\n" eol)
    string(SUBSTRING "${rest}" 0 ${eol} info)
    string(STRIP "${info}" info)
    string(SUBSTRING "${rest}" ${eol} -1 rest)
    string(FIND "${rest}" "\n```" close)
    if(close EQUAL -1)
      set(error "line ${fence_line}: a fenced block that is never closed")
      break()
    endif()
    string(SUBSTRING "${rest}" 1 ${close} body)
    math(EXPR after "${close} + 4")
    string(SUBSTRING "${rest}" ${after} -1 rest)
    string(SUBSTRING "${rest}" 0 1 next)
    if(NOT next STREQUAL "\n" AND NOT next STREQUAL "")
      set(error "line ${fence_line}: the block's closing fence has text after it")
      break()
    endif()
    math(EXPR body_line "${fence_line} + 1")
    guide_count_lines("${body}" nbody)
    math(EXPR line "${body_line} + ${nbody} + 1")

    set(adjacent FALSE)
    if(gap STREQUAL "")
      set(adjacent TRUE)
    endif()
    if(info STREQUAL "cpp" OR info STREQUAL "c" OR info STREQUAL "python")
      if(expect STREQUAL "output")
        set(error "line ${fence_line}: the example above has no output block right below it")
        break()
      endif()
      math(EXPR count "${count} + 1")
      set(guide_${count}_lang ${info} PARENT_SCOPE)
      set(guide_${count}_line ${body_line} PARENT_SCOPE)
      set(guide_${count}_code "${body}" PARENT_SCOPE)
      set(guide_${count}_err "" PARENT_SCOPE)
      set(guide_${count}_status 0 PARENT_SCOPE)
      set(expect "output")
    elseif(info STREQUAL "output")
      if(NOT expect STREQUAL "output" OR NOT adjacent)
        set(error "line ${fence_line}: an output block that does not stand right below an example")
        break()
      endif()
      set(guide_${count}_out "${body}" PARENT_SCOPE)
      set(guide_${count}_out_line ${body_line} PARENT_SCOPE)
      set(expect "stderr")
    elseif(info STREQUAL "stderr")
      if(NOT expect STREQUAL "stderr" OR NOT adjacent)
        set(error "line ${fence_line}: a stderr block that does not stand right below an output block")
        break()
      endif()
      set(guide_${count}_err "${body}" PARENT_SCOPE)
      set(expect "status")
    elseif(info STREQUAL "status")
      if(NOT (expect STREQUAL "stderr" OR expect STREQUAL "status") OR NOT adjacent)
        set(error "line ${fence_line}: a status block that does not stand right below an output or stderr block")
        break()
      endif()
      string(STRIP "${body}" status)
      if(NOT status MATCHES "^[0-9]+$")
        set(error "line ${fence_line}: a status block holds one number, not [${body}]")
        break()
      endif()
      set(guide_${count}_status ${status} PARENT_SCOPE)
      set(expect "")
    else()
      if(expect STREQUAL "output")
        set(error "line ${fence_line}: the example above has no output block right below it")
        break()
      endif()
      set(expect "")
    endif()
  endwhile()
  if(error STREQUAL "" AND expect STREQUAL "output")
    set(error "the last example has no output block")
  endif()
  set(guide_count ${count} PARENT_SCOPE)
  set(guide_error "${error}" PARENT_SCOPE)
endfunction()

function(guide_source i file var)
  set(code "${guide_${i}_code}")
  set(at "#line ${guide_${i}_line} \"${file}\"\n")
  if(guide_${i}_lang STREQUAL "python")
    set(src "${code}")
  elseif(code MATCHES "int[ \t]+main[ \t]*\\(")
    set(src "${at}${code}")
  elseif(guide_${i}_lang STREQUAL "cpp")
    set(src "#include <tably/tably.hpp>\n\n#include <cmath>\n#include <cstdint>\n#include <cstdio>\n#include <cstdlib>\n#include <cstring>\n#include <limits>\n#include <stdexcept>\n#include <string>\n#include <vector>\n\nusing namespace tably_d_m;\n\nint main() {\n  tably_ty e;\n${at}${code}}\n")
  else()
    set(src "#include <stdio.h>\n#include <string.h>\n\n#include <tably/dtably.h>\n\nint main(void) {\n  dtably_ty e;\n  allocate_dtably_interface(1, 1);\n  get_dtably_defaults(&e);\n${at}${code}  deallocate_dtably_interface();\n  return 0;\n}\n")
  endif()
  set(${var} "${src}" PARENT_SCOPE)
endfunction()

function(guide_name i var)
  string(LENGTH "${i}" n)
  set(name "${i}")
  while(n LESS 3)
    set(name "0${name}")
    math(EXPR n "${n} + 1")
  endwhile()
  set(${var} "guide_example_${name}" PARENT_SCOPE)
endfunction()
