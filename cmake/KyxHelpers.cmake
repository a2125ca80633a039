# One static library per source folder: every .cpp of the folder (not of its subfolders) is part of it.
# A folder split into areas names them: their files join the folder's library (a sub-folder with a CMakeLists.txt
# of its own is a library of its own instead).
# Usage: kyx_library(<target> [AREAS sub...] [DEPS dep...])
function(kyx_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;AREAS" ${ARGN})
  set(_dirs "${CMAKE_CURRENT_SOURCE_DIR}")
  foreach(_area IN LISTS ARG_AREAS)
    list(APPEND _dirs "${CMAKE_CURRENT_SOURCE_DIR}/${_area}")
  endforeach()
  set(_src)
  foreach(_dir IN LISTS _dirs)
    file(GLOB _dir_src CONFIGURE_DEPENDS "${_dir}/*.cpp" "${_dir}/*.h" "${_dir}/*.ui" "${_dir}/*.qrc")
    list(APPEND _src ${_dir_src})
  endforeach()
  if(NOT _src)
    return() # a folder whose first sources have not been written yet
  endif()
  add_library(${target} STATIC ${_src})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_compile_definitions(${target} PUBLIC QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING
                             QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
  if(ARG_DEPS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# One test program per *_test.cpp file of the current folder, labelled with the folder's name.
# Usage: kyx_tests(<label> [GUI] DEPS lib...)
function(kyx_tests label)
  cmake_parse_arguments(ARG "GUI" "" "DEPS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  foreach(_file IN LISTS _tests)
    get_filename_component(_name "${_file}" NAME_WE)
    set(_exe "${label}_${_name}")
    add_executable(${_exe} "${_file}")
    target_link_libraries(${_exe} PRIVATE ${ARG_DEPS} kyx_test_main GTest::gtest GTest::gmock)
    # Test tables are written with plain string literals; the program's own code keeps QT_NO_CAST_FROM_ASCII.
    target_compile_options(${_exe} PRIVATE -UQT_NO_CAST_FROM_ASCII)
    set_target_properties(${_exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    gtest_discover_tests(${_exe} PROPERTIES LABELS ${label}
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "KYX_TEST_BIN=set:${KYX_RUNTIME_DIR}"
                         DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()
