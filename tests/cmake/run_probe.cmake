# Configures the probe project for one case and, when that succeeds, builds it; fails when either step fails.
# Usage: cmake -DKYX_PROBE=<source> -DKYX_PROBE_BUILD=<folder> -DKYX_HELPERS=<file> -DKYX_PROBE_CASE=<case> -P ...
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${KYX_PROBE}" -B "${KYX_PROBE_BUILD}" -G Ninja
                        "-DKYX_HELPERS=${KYX_HELPERS}" "-DKYX_PROBE_CASE=${KYX_PROBE_CASE}" RESULT_VARIABLE _result)
if(_result EQUAL 0)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${KYX_PROBE_BUILD}" RESULT_VARIABLE _result)
endif()
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "The probe case ${KYX_PROBE_CASE} does not build.")
endif()
