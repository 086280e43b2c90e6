# Runs one benchmark of the program in batch mode over the lengths given and checks that it ends
# OK, prints no FAIL line and writes ROWS results rows (default 1) per length. SOURCE, when
# given, picks the source file (-m) where several measure the function.
#   -DPROGRAM=<path> [-DEMULATOR=<runner>] -DFUNC=<function> -DLENGTHS=<name>=<l1;l2...>
#   [-DSOURCE=<file pattern>] [-DROWS=<n>] -DWORKDIR=<dir>
string(REPLACE "\\" "" LENGTHS "${LENGTHS}")
set(select "")
if(SOURCE)
  set(select "-m+${SOURCE}")
endif()
if(NOT ROWS)
  set(ROWS 1)
endif()
file(MAKE_DIRECTORY ${WORKDIR})
execute_process(COMMAND ${EMULATOR} ${PROGRAM} -B -f${FUNC} ${select} -dMethod=Manual -dNumLoops=2 "-d${LENGTHS}"
                        -r${WORKDIR}/rows.csv
                WORKING_DIRECTORY ${WORKDIR} INPUT_FILE /dev/null OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE rc)
string(APPEND out "${err}")
if(NOT rc EQUAL 0 OR out MATCHES "FAIL\\. " OR NOT out MATCHES "\\| -OK +${FUNC} ")
  message(FATAL_ERROR "${FUNC} did not end OK (exit ${rc}):\n${out}")
endif()
string(REGEX REPLACE "^[^=]*=" "" values "${LENGTHS}")
list(LENGTH values expected)
math(EXPR expected "${expected} * ${ROWS}")
file(STRINGS ${WORKDIR}/rows.csv rows REGEX "^${FUNC},")
list(LENGTH rows n)
if(NOT n EQUAL expected)
  message(FATAL_ERROR "${n} rows of ${FUNC}, expected ${expected}:\n${out}")
endif()
