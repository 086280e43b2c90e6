# Runs one test of the benchmark over a single short combination (64 bytes; sm3 for the
# generic tests) and checks that it passes without a FAIL line.
#   -DPROGRAM=<path> [-DEMULATOR=<runner>] -DFUNCTION=<measured function> -DWORKDIR=<dir>
#   [-DLENGTHS=<length list>] [-DEXPECT=<regex the output must match as well>]
if(NOT DEFINED LENGTHS)
  set(LENGTHS 64)
endif()
string(REPLACE "\\" "" LENGTHS "${LENGTHS}")  # a list comes with its semicolons escaped
file(MAKE_DIRECTORY ${WORKDIR})
execute_process(COMMAND ${EMULATOR} ${PROGRAM} -B -f ${FUNCTION} "-dlength=${LENGTHS}" "-dhash alg=sm3"
                WORKING_DIRECTORY ${WORKDIR} INPUT_FILE /dev/null OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE rc)
string(APPEND out "${err}")
if(NOT out MATCHES "-OK +${FUNCTION}[ |]")
  message(FATAL_ERROR "${FUNCTION}: no OK line (exit ${rc}):\n${out}")
endif()
if(out MATCHES "FAIL\\. ")
  message(FATAL_ERROR "${FUNCTION}: FAIL line in the run:\n${out}")
endif()
if(DEFINED EXPECT AND NOT out MATCHES "${EXPECT}")
  message(FATAL_ERROR "${FUNCTION}: no match of '${EXPECT}' in the run:\n${out}")
endif()
