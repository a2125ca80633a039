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
# Usage: kyx_tests(<label> [GUI] [PAINT] DEPS lib...): GUI for widget suites, PAINT for suites that paint pages.
# GUI suites run under a QApplication with the widget dialog presenter; the others under a QCoreApplication.
# A suite whose libraries link Qt Widgets gets the widget main even when it is not marked GUI, since a widget
# cannot be made without a QApplication.
function(kyx_tests label)
  cmake_parse_arguments(ARG "GUI;PAINT" "" "DEPS" ${ARGN})
  set(_main kyx_test_main)
  if(ARG_PAINT)
    set(_main kyx_paint_test_main)
  endif()
  if(ARG_GUI)
    set(_main kyx_widget_test_main)
  else()
    foreach(_dep IN LISTS ARG_DEPS)
      kyx_link_closure(${_dep} _closure)
      if("Qt6::Widgets" IN_LIST _closure)
        set(_main kyx_widget_test_main)
      endif()
    endforeach()
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  foreach(_file IN LISTS _tests)
    get_filename_component(_name "${_file}" NAME_WE)
    set(_exe "${label}_${_name}")
    add_executable(${_exe} "${_file}")
    target_link_libraries(${_exe} PRIVATE ${ARG_DEPS} ${_main} GTest::gtest GTest::gmock)
    set_target_properties(${_exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    gtest_discover_tests(${_exe} PROPERTIES LABELS ${label}
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "KYX_TEST_BIN=set:${KYX_RUNTIME_DIR}"
                         DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()

# Every library a target links, directly or through the libraries it links (their link interfaces), by the
# names they are known under (an alias is followed to its target). Generator expressions other than
# $<LINK_ONLY:...> are left out: nothing of ours links conditionally.
function(kyx_link_closure target out)
  set(_seen "")
  set(_todo "${target}")
  while(_todo)
    list(POP_FRONT _todo _item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _item "${_item}")
    # "::@(...)" marks a link made from another folder: a marker, not a library.
    if(_item MATCHES "^\\$<" OR _item MATCHES "^::@" OR _item IN_LIST _seen)
      continue()
    endif()
    if(TARGET "${_item}")
      get_target_property(_aliased "${_item}" ALIASED_TARGET)
      if(_aliased)
        list(APPEND _seen "${_item}")
        set(_item "${_aliased}")
      endif()
    endif()
    list(APPEND _seen "${_item}")
    if(NOT TARGET "${_item}")
      continue()
    endif()
    get_target_property(_type "${_item}" TYPE)
    set(_props INTERFACE_LINK_LIBRARIES)
    get_target_property(_imported "${_item}" IMPORTED)
    if(NOT _imported AND NOT _type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND _props LINK_LIBRARIES)
    endif()
    foreach(_prop IN LISTS _props)
      get_target_property(_libs "${_item}" ${_prop})
      if(_libs)
        list(APPEND _todo ${_libs})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_ITEM _seen "${target}")
  set(${out} "${_seen}" PARENT_SCOPE)
endfunction()

# The engine libraries run without a display: the configuration fails when one of them comes to link Qt
# Widgets, directly or through another library, so that the split between engine and widgets cannot erode.
# Usage: kyx_check_engine_links(target...) -- targets not (yet) defined are skipped.
function(kyx_check_engine_links)
  foreach(_target IN LISTS ARGN)
    if(NOT TARGET ${_target})
      continue()
    endif()
    kyx_link_closure(${_target} _closure)
    foreach(_widgets Qt6::Widgets Qt::Widgets)
      if(_widgets IN_LIST _closure)
        message(FATAL_ERROR "The engine library ${_target} links Qt Widgets (through: ${_closure}). "
                            "Widgets belong in the GUI layers; give the engine an interface the GUI registers.")
      endif()
    endforeach()
  endforeach()
endfunction()
