# Checks that the public header declares every export of the export list, and that it compiles
# as C99 and as C++11:
#   cmake -DLIST=<exports.list> -DINCLUDE=<include folder> -DWORKDIR=<folder>
#         -DCC=<C compiler> -DCXX=<C++ compiler> [-DFLAGS=<flags>] [-DEXTRA=<name>]
#         -P check_exports_declared.cmake
# A C and a C++ source that include "qelcp.h" and take the address of every listed name (and of
# EXTRA, a name that a test adds to see the check fail) are compiled with -fsyntax-only; the
# script fails and names every export that one of them does not find.
foreach(v LIST INCLUDE WORKDIR CC CXX)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "${v} is not set")
  endif()
endforeach()
file(STRINGS "${LIST}" names REGEX "^[A-Za-z_][A-Za-z0-9_]*$")
list(LENGTH names count)
if(count EQUAL 0)
  message(FATAL_ERROR "no names in ${LIST}")
endif()
if(EXTRA)
  list(APPEND names ${EXTRA})
endif()

string(CONCAT src "#include \"qelcp.h\"\n\ntypedef void (*qel_export_fn)(void);\n\nvoid qel_take_exports(void);\n"
       "void qel_take_exports(void)\n{\n    static const qel_export_fn taken[] = {\n")
foreach(n ${names})
  string(APPEND src "        (qel_export_fn)&${n},\n")
endforeach()
string(APPEND src "    };\n    (void)taken;\n}\n")
file(MAKE_DIRECTORY "${WORKDIR}")
file(WRITE "${WORKDIR}/declared.c" "${src}")
file(WRITE "${WORKDIR}/declared.cpp" "${src}")

separate_arguments(flags UNIX_COMMAND "${FLAGS}")
set(common -fsyntax-only -pedantic-errors -Wall -Wextra -Werror ${flags} -I${INCLUDE})
set(missing "")
set(faults "")
foreach(lang c cpp)
  if(lang STREQUAL "c")
    set(cmd ${CC} -std=c99 -x c)
  else()
    set(cmd ${CXX} -std=c++11 -x c++)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${cmd} ${common} ${WORKDIR}/declared.${lang}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    # gcc: "'name' undeclared" (C), "'name' was not declared in this scope" (C++).
    string(REGEX MATCHALL "'[A-Za-z0-9_]+' (undeclared|was not declared)" hits "${out}")
    if(hits)
      foreach(h ${hits})
        string(REGEX REPLACE "'([A-Za-z0-9_]+)'.*" "\\1" n "${h}")
        list(APPEND missing ${n})
      endforeach()
    else()
      string(APPEND faults "${lang}:\n${out}\n")
    endif()
  endif()
endforeach()
if(missing)
  list(REMOVE_DUPLICATES missing)
  list(JOIN missing " " text)
  message(FATAL_ERROR "exports not declared by qelcp.h: ${text}")
endif()
if(faults)
  message(FATAL_ERROR "qelcp.h does not compile:\n${faults}")
endif()
message(STATUS "qelcp.h declares all ${count} listed exports and compiles as C99 and C++11")
