# Runs CTest on a small test folder whose program's tests the record (KYX_TEST_ENGINE_RECORD) names in every way,
# and checks which tests the run on the server (-LE engine_free) keeps: only a test recorded as free, and never as
# having reached an engine, is left out; without a record every test stays.
# Usage: cmake -DKYX_LABEL_SCRIPT=<cmake/KyxEngineFreeLabel.cmake> -DKYX_WORK=<folder> -P check_engine_free_label.cmake
cmake_minimum_required(VERSION 3.25)
# name | record lines for it (comma-separated) | kept on the server (1/0)
set(_cases
    "Rows.Free|free|0"
    "Rows.FreeThenEngine|free,engine|1"
    "Rows.EngineInAHelper|engine,free|1"
    "Rows.EngineOnly|engine|1"
    "Rows.NotRecorded||1"
    "Values/Rows.Param/0|free|0"
    "Rows.Similar|free|0"
    "Rows.SimilarLonger||1")
file(REMOVE_RECURSE "${KYX_WORK}")
set(_testfile "")
set(_record "")
set(_names "")
foreach(_row IN LISTS _cases)
  string(REPLACE "|" ";" _fields "${_row}")
  list(GET _fields 0 _name)
  list(GET _fields 1 _lines)
  list(APPEND _names "${_name}")
  string(APPEND _testfile "add_test([=[${_name}]=] \"${CMAKE_COMMAND}\" -E true)\n"
                          "set_tests_properties([=[${_name}]=] PROPERTIES LABELS Lib)\n")
  string(REPLACE "," ";" _lines "${_lines}")
  foreach(_kind IN LISTS _lines)
    string(APPEND _record "${_kind} ${_name}\n")
  endforeach()
endforeach()
string(APPEND _testfile "set(program_TESTS ${_names})\nset(_kyx_tests \"\${program_TESTS}\")\n"
                        "include(\"${KYX_LABEL_SCRIPT}\")\n")
file(WRITE "${KYX_WORK}/CTestTestfile.cmake" "${_testfile}")
file(WRITE "${KYX_WORK}/record.txt" "${_record}")

function(listed record out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "KYX_TEST_ENGINE_RECORD=${record}" ${CMAKE_CTEST_COMMAND} -N -L "^Lib$"
                          -LE "^engine_free$"
                  WORKING_DIRECTORY "${KYX_WORK}" OUTPUT_VARIABLE _out RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "ctest failed (${_rc}): ${_out}")
  endif()
  string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" _found "${_out}")
  list(TRANSFORM _found REPLACE "Test +#[0-9]+: " "")
  set(${out} "${_found}" PARENT_SCOPE)
endfunction()

listed("${KYX_WORK}/record.txt" _kept)
listed("${KYX_WORK}/no-record.txt" _without)
set(_wrong "")
foreach(_row IN LISTS _cases)
  string(REPLACE "|" ";" _fields "${_row}")
  list(GET _fields 0 _name)
  list(GET _fields 2 _expected)
  set(_is 0)
  if(_name IN_LIST _kept)
    set(_is 1)
  endif()
  if(NOT _is EQUAL _expected)
    string(APPEND _wrong " ${_name} (kept ${_is}, expected ${_expected})")
  endif()
  if(NOT _name IN_LIST _without)
    string(APPEND _wrong " ${_name} (left out without a record)")
  endif()
endforeach()
if(_wrong)
  message(FATAL_ERROR "wrongly labelled:${_wrong}")
endif()
message(STATUS "every test labelled as its record says")
