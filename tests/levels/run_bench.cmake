# Runs a short selection of qelcpbench in batch mode against the library build in LIBDIR (a folder
# whose libqelcp.so is that build) and checks that every test ends OK on that build.
#   -DPROGRAM=<path> [-DEMULATOR=<runner>] -DLIBDIR=<dir> -DNAME=<the build's name text>
#   -DFUNCS=<function,...> -DWORKDIR=<dir>
file(MAKE_DIRECTORY ${WORKDIR})
string(REPLACE "," ";" funcs "${FUNCS}")
set(ENV{LD_LIBRARY_PATH} ${LIBDIR})
foreach(func ${funcs})
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} -B -f${func} -dMethod=Manual -dNumLoops=2 -dlength=64
                  WORKING_DIRECTORY ${WORKDIR} INPUT_FILE /dev/null OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE rc)
  string(APPEND out "${err}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${func}: exit ${rc}:\n${out}")
  endif()
  if(NOT out MATCHES "${NAME}")
    message(FATAL_ERROR "${func}: the run did not report the library '${NAME}':\n${out}")
  endif()
  if(out MATCHES "FAIL\\. " OR NOT out MATCHES "-OK +${func}[ |]")
    message(FATAL_ERROR "${func} did not end OK:\n${out}")
  endif()
  message(STATUS "${func}: OK")
endforeach()
