# One static library per source folder: every .cpp of the folder (not of its subfolders) is part of it.
# A folder split into areas names them: their files join the folder's library (a sub-folder with a CMakeLists.txt
# of its own is a library of its own instead).
# ENGINE marks an engine library: one that runs without a display, so it may neither come to link Qt Widgets
# (see kyx_check_engine_links) nor include a Widgets header.
# Usage: kyx_library(<target> [ENGINE] [AREAS sub...] [DEPS dep...])
function(kyx_library target)
  cmake_parse_arguments(ARG "ENGINE" "" "DEPS;AREAS" ${ARGN})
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
  kyx_unity_build(${target})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_compile_definitions(${target} PUBLIC QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING
                             QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
  if(ARG_DEPS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  endif()
  if(ARG_ENGINE)
    _kyx_engine_header_guard(_guard)
    target_include_directories(${target} BEFORE PRIVATE "${_guard}")
    kyx_check_engine_links(${target})
  endif()
endfunction()

# Qt's include folder is on every Qt library's include path, so an engine source could reach a Widgets header as
# <QtWidgets/...> and leave the linking to the program. Every Widgets and PrintSupport header includes its
# module's global header: the engine libraries find ours first, and it stops the compilation.
function(_kyx_engine_header_guard out)
  set(_guard "${CMAKE_BINARY_DIR}/kyx_engine_header_guard")
  foreach(_header QtWidgets/qtwidgetsglobal.h QtPrintSupport/qtprintsupportglobal.h)
    file(CONFIGURE OUTPUT "${_guard}/${_header}"
         CONTENT "#error \"An engine library includes a Qt Widgets header: widgets belong in the GUI layers.\"\n")
  endforeach()
  set(${out} "${_guard}" PARENT_SCOPE)
endfunction()

# Unity builds (KYX_UNITY_BUILD, on in CI's build): a target's sources are compiled a batch at a time, so that the
# Qt, GoogleTest and project headers every source includes are read once a batch instead of once a file; this
# takes most of a clean build's compile time away. The sources of a batch share one translation unit: names a
# file keeps to itself (an anonymous namespace, a static function) must differ between the files of a folder,
# and a file that cannot share its unit is marked SKIP_UNITY_BUILD_INCLUSION with a comment saying why.
# GCC's subobject-linkage warning is about types of an anonymous namespace used in a header; in a batch every
# source counts as an included file, so a test fixture in an anonymous namespace would raise it for nothing.
# Off by default: while a file is being worked on, its own unit recompiles faster than its batch.
option(KYX_UNITY_BUILD "Compile the libraries, tools and test programs a batch of sources at a time" OFF)
set(KYX_UNITY_BUILD_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")
function(kyx_unity_build target)
  if(KYX_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KYX_UNITY_BUILD_BATCH_SIZE})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# One test program per folder of suites, labelled with the label given: every *_test.cpp of the folder is one
# suite in it. A suite keeps a target of its own, `<label>_<file name>` (an object library), so that a folder can
# give one suite a definition, a link or a dependency (target_compile_definitions, target_link_libraries,
# add_dependencies) as before. One program per folder instead of one per file spares most of the links, the
# longest part of a clean build; CTest still runs each test case in a process of its own. The suites whose target
# was given nothing of its own to compile with (a definition, an option, an include folder, a library) are
# compiled in the program itself, in unity batches, and their own targets leave the default build (they keep
# their dependencies for the program); the others are compiled alone. Without unity builds every suite is
# compiled alone.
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
      foreach(_item IN LISTS _dep _closure)
        _kyx_names_widgets("${_item}" _widgets)
        if(_widgets)
          set(_main kyx_widget_test_main)
        endif()
      endforeach()
    endforeach()
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  if(NOT _tests)
    return()
  endif()
  # The program is named after the folder (tests/Lib/vin: Lib_vin_tests), since several folders share a label.
  file(RELATIVE_PATH _folder "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(MAKE_C_IDENTIFIER "${_folder}_tests" _exe)
  add_executable(${_exe})
  set(_suites "")
  foreach(_file IN LISTS _tests)
    get_filename_component(_name "${_file}" NAME_WE)
    set(_suite "${label}_${_name}")
    add_library(${_suite} OBJECT "${_file}")
    target_link_libraries(${_suite} PRIVATE ${ARG_DEPS} ${_main} GTest::gtest GTest::gmock)
    list(APPEND _suites ${_suite})
  endforeach()
  target_link_libraries(${_exe} PRIVATE ${ARG_DEPS} ${_main} GTest::gtest GTest::gmock)
  if(NOT KYX_UNITY_BUILD)
    target_link_libraries(${_exe} PRIVATE ${_suites})
  else()
    kyx_unity_build(${_exe})
    # The folder's CMakeLists.txt gives its suites their own settings after this call: they are read once it is
    # done and compared with what every suite was made with.
    list(GET _suites 0 _first)
    _kyx_suite_settings(${_first} _plain)
    cmake_language(EVAL CODE
                   "cmake_language(DEFER CALL _kyx_gather_suites [[${_exe}]] [[${_suites}]] [==[${_plain}]==])")
  endif()
  set_target_properties(${_exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  gtest_discover_tests(${_exe} PROPERTIES LABELS ${label}
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "KYX_TEST_BIN=set:${KYX_RUNTIME_DIR}"
                       DISCOVERY_TIMEOUT 60)
  # After the program's tests are read, the label of those that reach no database engine (see
  # cmake/KyxEngineFreeLabel.cmake).
  file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${_exe}_engine_free.cmake" @ONLY
       CONTENT "set(_kyx_tests \"\${@_exe@_TESTS}\")\ninclude(\"@PROJECT_SOURCE_DIR@/cmake/KyxEngineFreeLabel.cmake\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_CURRENT_BINARY_DIR}/${_exe}_engine_free.cmake")
endfunction()

# Appends to out_var one set_tests_properties line, with properties, for each TEST or TEST_F case of the source file:
# for a folder's TEST_INCLUDE_FILES, which are read after the discovered tests (the discovery sets a label of its
# own and nothing else). The folder is configured again when the source changes.
function(kyx_case_properties out_var source properties)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
  file(STRINGS "${source}" _cases REGEX "^TEST(_F)?\\([A-Za-z0-9_]+, ")
  set(_lines "${${out_var}}")
  foreach(_case IN LISTS _cases)
    string(REGEX REPLACE "^TEST(_F)?\\(([A-Za-z0-9_]+), ([A-Za-z0-9_]+)\\).*" "\\2.\\3" _name "${_case}")
    string(APPEND _lines "set_tests_properties([=[${_name}]=] PROPERTIES ${properties})\n")
  endforeach()
  set(${out_var} "${_lines}" PARENT_SCOPE)
endfunction()

# What a suite's target compiles and links with, as one text.
function(_kyx_suite_settings suite out)
  set(_settings "")
  foreach(_prop COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES COMPILE_FEATURES PRECOMPILE_HEADERS
                LINK_LIBRARIES LINK_OPTIONS)
    get_target_property(_value ${suite} ${_prop})
    string(APPEND _settings "${_prop}=${_value}|")
  endforeach()
  set(${out} "${_settings}" PARENT_SCOPE)
endfunction()

# Puts each suite of a test program that still has the settings every suite was made with (plain) into the
# program's own sources; the others are linked in as their object libraries (see kyx_tests).
function(_kyx_gather_suites exe suites plain)
  foreach(_suite IN LISTS suites)
    _kyx_suite_settings(${_suite} _settings)
    if(NOT _settings STREQUAL plain)
      target_link_libraries(${exe} PRIVATE ${_suite})
      continue()
    endif()
    get_target_property(_sources ${_suite} SOURCES)
    target_sources(${exe} PRIVATE ${_sources})
    get_target_property(_deps ${_suite} MANUALLY_ADDED_DEPENDENCIES)
    if(_deps)
      add_dependencies(${exe} ${_deps})
    endif()
    set_target_properties(${_suite} PROPERTIES EXCLUDE_FROM_ALL ON)
  endforeach()
endfunction()

# Every link item a target brings, directly or through what it links: the targets (an alias is followed to its
# target), their link interfaces and interface link options, an imported library's files and library names,
# the file a path or a symbolic link really names, and plain paths and flags as they are written. A generator
# expression is not evaluated: it is kept as written and every target and file it names is followed whatever
# its condition, so that a conditional link cannot hide what it brings.
# Usage: kyx_link_closure(<target> <out> [VIA <out-via>]): <out-via> holds, item by item, the item each one
# came through (the target itself for its direct links).
function(kyx_link_closure target out)
  cmake_parse_arguments(ARG "" "VIA" "" ${ARGN})
  set(_seen "")
  set(_todo "${target}")
  while(_todo)
    list(POP_FRONT _todo _item)
    # "::@(...)" marks a link made from another folder: a marker, not a library.
    if(_item MATCHES "^::@" OR _item IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen "${_item}")
    _kyx_link_items("${_item}" _links)
    foreach(_link IN LISTS _links)
      string(MAKE_C_IDENTIFIER "_via_${_link}" _id)
      if(NOT DEFINED ${_id})
        set(${_id} "${_item}")
      endif()
    endforeach()
    list(APPEND _todo ${_links})
  endwhile()
  list(POP_FRONT _seen)
  set(${out} "${_seen}" PARENT_SCOPE)
  if(ARG_VIA)
    set(_via "")
    foreach(_item IN LISTS _seen)
      string(MAKE_C_IDENTIFIER "_via_${_item}" _id)
      list(APPEND _via "${${_id}}")
    endforeach()
    set(${ARG_VIA} "${_via}" PARENT_SCOPE)
  endif()
endfunction()

# The link items one item of a closure brings by itself (see kyx_link_closure).
function(_kyx_link_items item out)
  set(_links "")
  if(item MATCHES "[$]<|>")
    # A generator expression, or a piece of one that a list split at a ';'.
    string(REGEX MATCHALL "[A-Za-z0-9_.+/-]+(::[A-Za-z0-9_.+/-]+)*" _names "${item}")
    foreach(_name IN LISTS _names)
      if(TARGET "${_name}" OR (IS_ABSOLUTE "${_name}" AND EXISTS "${_name}"))
        list(APPEND _links "${_name}")
      endif()
    endforeach()
  elseif(TARGET "${item}")
    _kyx_target_link_items("${item}" _links)
  elseif(IS_ABSOLUTE "${item}" AND EXISTS "${item}")
    file(REAL_PATH "${item}" _real)
    if(NOT _real STREQUAL item)
      list(APPEND _links "${_real}")
    endif()
  endif()
  set(${out} "${_links}" PARENT_SCOPE)
endfunction()

function(_kyx_target_link_items target out)
  get_target_property(_aliased "${target}" ALIASED_TARGET)
  if(_aliased)
    set(${out} "${_aliased}" PARENT_SCOPE)
    return()
  endif()
  set(_props INTERFACE_LINK_LIBRARIES INTERFACE_LINK_LIBRARIES_DIRECT INTERFACE_LINK_OPTIONS)
  get_target_property(_type "${target}" TYPE)
  get_target_property(_imported "${target}" IMPORTED)
  if(_imported)
    set(_suffixes "")
    get_target_property(_configs "${target}" IMPORTED_CONFIGURATIONS)
    if(_configs)
      foreach(_config IN LISTS _configs)
        string(TOUPPER "_${_config}" _suffix)
        list(APPEND _suffixes "${_suffix}")
      endforeach()
    endif()
    foreach(_suffix "" ${_suffixes})
      list(APPEND _props IMPORTED_LOCATION${_suffix} IMPORTED_LIBNAME${_suffix}
           IMPORTED_LINK_INTERFACE_LIBRARIES${_suffix})
    endforeach()
  elseif(NOT _type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND _props LINK_LIBRARIES LINK_OPTIONS)
  endif()
  set(_links "")
  foreach(_prop IN LISTS _props)
    get_target_property(_value "${target}" ${_prop})
    if(_value)
      list(APPEND _links ${_value})
    endif()
  endforeach()
  set(${out} "${_links}" PARENT_SCOPE)
endfunction()

# Whether a link item names Qt Widgets or a Qt module built on it (PrintSupport, OpenGLWidgets...), in any
# spelling: a target (Qt6::Widgets, Qt::Widgets), a library file (libQt6Widgets.so.6), a library name
# (-lQt6Widgets, LINKER:-lQt6Widgets), or text inside a generator expression.
function(_kyx_names_widgets item out)
  set(_names OFF)
  if(item MATCHES "Qt[0-9]*(::)?[A-Za-z0-9]*(Widgets|PrintSupport)")
    set(_names ON)
  endif()
  set(${out} ${_names} PARENT_SCOPE)
endfunction()

# The engine libraries run without a display: the configuration fails when one of them comes to link Qt
# Widgets in any way, directly or through other libraries, so that the split between engine and widgets cannot
# erode. The check runs once the whole project has been read, so that links added to a library after it was
# made (target_link_libraries from anywhere) count too.
# Usage: kyx_check_engine_links(target...) -- kyx_library(... ENGINE ...) calls it for its library.
function(kyx_check_engine_links)
  set_property(GLOBAL APPEND PROPERTY KYX_ENGINE_LIBRARIES ${ARGN})
  get_property(_scheduled GLOBAL PROPERTY KYX_ENGINE_CHECK_SCHEDULED)
  if(NOT _scheduled)
    set_property(GLOBAL PROPERTY KYX_ENGINE_CHECK_SCHEDULED ON)
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _kyx_check_engine_libraries)
  endif()
endfunction()

function(_kyx_check_engine_libraries)
  get_property(_engines GLOBAL PROPERTY KYX_ENGINE_LIBRARIES)
  list(REMOVE_DUPLICATES _engines)
  foreach(_target IN LISTS _engines)
    if(NOT TARGET "${_target}")
      message(SEND_ERROR "${_target} is marked as an engine library, but no such library is made.")
      continue()
    endif()
    kyx_link_closure("${_target}" _closure VIA _via)
    foreach(_item IN LISTS _closure)
      _kyx_names_widgets("${_item}" _widgets)
      if(_widgets)
        _kyx_link_chain("${_target}" "${_item}" "${_closure}" "${_via}" _chain)
        # The road goes on an indented line of its own, which CMake prints as it is, unwrapped.
        message(SEND_ERROR "The engine library ${_target} links Qt Widgets, through:\n  ${_chain}\n"
                           "Widgets belong in the GUI layers; give the engine an interface the GUI registers.")
        break()
      endif()
    endforeach()
  endforeach()
endfunction()

# "target -> ... -> item": the road by which an item of a target's link closure comes.
function(_kyx_link_chain target item closure via out)
  set(_chain "${item}")
  list(LENGTH closure _steps)
  while(_steps GREATER 0)
    list(FIND closure "${item}" _index)
    if(_index LESS 0)
      break()
    endif()
    list(GET via ${_index} item)
    string(PREPEND _chain "${item} -> ")
    if(item STREQUAL target)
      break()
    endif()
    math(EXPR _steps "${_steps} - 1")
  endwhile()
  set(${out} "${_chain}" PARENT_SCOPE)
endfunction()
