# qel_bench_run(NAME FUNCS <functions> ARGS <options> [ROWS n] [GOLDEN name] [PROGRAM <target>])
#   One batch run of a benchmark program (qelcpbench unless PROGRAM names another) over the
#   functions' tests, checked by run_bench.cmake: every test ends OK without a FAIL line, with
#   ROWS rows each; with GOLDEN, its rows and console lines equal golden/<name>.csv and .txt of
#   the calling folder.
function(qel_bench_run name)
  cmake_parse_arguments(R "" "ROWS;GOLDEN;PROGRAM" "FUNCS;ARGS" ${ARGN})
  if(NOT R_PROGRAM)
    set(R_PROGRAM qelcpbench)
  endif()
  set(extra)
  if(DEFINED R_ROWS)
    list(APPEND extra -DROWS=${R_ROWS})
  endif()
  if(R_GOLDEN)
    list(APPEND extra -DGOLDEN=${CMAKE_CURRENT_SOURCE_DIR}/golden/${R_GOLDEN} -DPYTHON=${Python3_EXECUTABLE}
         -DGOLDEN_RUN=${CMAKE_SOURCE_DIR}/tests/support/golden_run.py)
  endif()
  string(REPLACE ";" "\\;" funcs "${R_FUNCS}")
  string(REPLACE ";" "\\;" args "${R_ARGS}")
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${R_PROGRAM}> "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                   -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/${name} "-DFUNCS=${funcs}" "-DARGS=${args}" ${extra}
                   -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run_bench.cmake)
endfunction()
