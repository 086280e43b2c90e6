# Runs a program and passes only when it dies by an illegal instruction (SIGILL).
#   -DCOMMAND=<program and arguments, a list>
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc MATCHES "Illegal instruction")
  message(FATAL_ERROR "expected death by SIGILL, got '${rc}':\n${out}${err}")
endif()
