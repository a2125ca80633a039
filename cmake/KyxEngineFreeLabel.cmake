# Read by CTest for each test program (kyx_tests writes the include that sets _kyx_tests to the program's tests).
# When KYX_TEST_ENGINE_RECORD names the record of an earlier run (tests/support/EngineUse.h), the tests it shows
# ran to their end without reaching a database engine get the label engine_free: CI's second run, on the
# database server, leaves them out (-LE engine_free), since it would run them exactly as the first did. A test
# the record does not name, or names as having reached an engine even once, keeps its labels.
if(NOT DEFINED ENV{KYX_TEST_ENGINE_RECORD} OR NOT EXISTS "$ENV{KYX_TEST_ENGINE_RECORD}")
  return()
endif()
file(STRINGS "$ENV{KYX_TEST_ENGINE_RECORD}" _kyx_lines)
foreach(_kyx_line IN LISTS _kyx_lines)
  if(_kyx_line MATCHES "^(engine|free) (.+)$")
    set("_kyx_${CMAKE_MATCH_1}_${CMAKE_MATCH_2}" ON)
  endif()
endforeach()
foreach(_kyx_test IN LISTS _kyx_tests)
  if(DEFINED "_kyx_free_${_kyx_test}" AND NOT DEFINED "_kyx_engine_${_kyx_test}")
    set_tests_properties("${_kyx_test}" PROPERTIES LABELS engine_free)
  endif()
endforeach()
