# One quick run of a benchmark program for the test suite (see CMakeLists.txt), its report in JSON:
#   cmake -DPROGRAM=<program> -P QuickRun.cmake
# Fails when the program ends with an error, when its standard output is not one JSON report with its
# benchmarks in it (a line printed beside the report would spoil it for every tool that reads it), or
# when a benchmark stopped with an error. What the program printed on standard error is shown.
execute_process(
  COMMAND ${PROGRAM} --benchmark_min_time=0.000001 --benchmark_repetitions=1 --benchmark_format=json
  OUTPUT_VARIABLE report
  ERROR_VARIABLE printed
  RESULT_VARIABLE result)
message("${printed}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${result}\n${report}")
endif()
# The parser reads the first document and leaves what follows it: the ends are looked at too.
string(STRIP "${report}" whole)
string(JSON count ERROR_VARIABLE notJson LENGTH "${whole}" benchmarks)
if(NOT notJson AND NOT (whole MATCHES "^{" AND whole MATCHES "}$"))
  set(notJson "something besides the report")
endif()
if(notJson)
  message(FATAL_ERROR "standard output is not a JSON report (${notJson}):\n${report}")
endif()
if(count EQUAL 0)
  message(FATAL_ERROR "the report holds no benchmark:\n${report}")
endif()
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${whole}" benchmarks ${i} name)
  string(JSON failed ERROR_VARIABLE noError GET "${whole}" benchmarks ${i} error_occurred)
  if(NOT noError AND failed)
    string(JSON why ERROR_VARIABLE noMessage GET "${whole}" benchmarks ${i} error_message)
    message(SEND_ERROR "${name} stopped with an error: ${why}")
  else()
    message("${name}")
  endif()
endforeach()
