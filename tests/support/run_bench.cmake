# Runs benchmark tests of qelcpbench in batch mode on short combinations and checks the run:
# every test ends OK without a FAIL line and writes ROWS CSV rows; with GOLDEN, its CSV rows
# and its console lines, figures and dates masked, equal GOLDEN.csv and GOLDEN.txt
# (-DUPDATE=1 writes them instead); GOLDEN_RUN, the shared golden_run.py, masks and compares.
# A failed library call, one that reaches the library's placeholder included, shows as the
# library's FAIL line naming the export and fails the run.
#   -DPROGRAM=<path> [-DEMULATOR=<runner>] -DWORKDIR=<dir> -DFUNCS=<f1;f2...> -DARGS=<a;b...>
#   (a comma in an argument separates the values of a -d list) [-DROWS=<rows per test>]
#   [-DGOLDEN=<path> -DGOLDEN_RUN=<golden_run.py> -DPYTHON=<python3>]
foreach(v FUNCS ARGS)
  string(REPLACE "\\;" ";" ${v} "${${v}}")  # ctest hands the lists over escaped
endforeach()
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
set(select)
foreach(f IN LISTS FUNCS)
  list(APPEND select "-f=${f}")
endforeach()
foreach(a IN LISTS ARGS)
  string(REPLACE "," "\\;" a "${a}")
  list(APPEND select "${a}")
endforeach()
execute_process(COMMAND ${EMULATOR} ${PROGRAM} -B ${select} -LP -r${WORKDIR}/rows.csv
                WORKING_DIRECTORY ${WORKDIR} INPUT_FILE /dev/null OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE rc)
string(APPEND out "${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit ${rc}:\n${out}")
endif()

if(out MATCHES "FAIL\\. ")
  message(FATAL_ERROR "FAIL line in the run:\n${out}")
endif()
file(STRINGS ${WORKDIR}/rows.csv all_rows REGEX "^qels")
foreach(f IN LISTS FUNCS)
  if(NOT out MATCHES "\\| -OK +${f} ")
    message(FATAL_ERROR "${f} did not end OK:\n${out}")
  endif()
  if(DEFINED ROWS)
    set(n 0)
    foreach(row IN LISTS all_rows)
      if(row MATCHES "^${f},")
        math(EXPR n "${n} + 1")
      endif()
    endforeach()
    if(NOT n EQUAL ROWS)
      message(FATAL_ERROR "${n} rows of ${f}, expected ${ROWS}:\n${out}")
    endif()
  endif()
endforeach()

if(DEFINED GOLDEN)
  # The masking and the comparison are tests/support/golden_run.py's.
  file(WRITE ${WORKDIR}/console.txt "${out}")
  set(write)
  if(UPDATE)
    set(write --write)
  endif()
  string(REPLACE ";" "," functions "${FUNCS}")
  execute_process(COMMAND ${PYTHON} ${GOLDEN_RUN} --console ${WORKDIR}/console.txt --rows ${WORKDIR}/rows.csv
                          --functions ${functions} --golden ${GOLDEN} ${write}
                  OUTPUT_VARIABLE diff ERROR_VARIABLE diff RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${diff}")
  endif()
endif()
