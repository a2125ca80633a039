# Services are handed over, not published: the composition root gives each module what it needs through its
# constructor. This check reads the headers and fails on a free or class-static setter or registry function
# (Set..., set..., Install..., Register..., release..., also behind a prefix of capitals such as CDVInstall...,
# unless it is handed what it fills), a mutable global
# (an extern that is not const), a function-static registry (a function called without arguments that returns a non-const reference, free or a static
# member: callers fill what it refers to), a static accessor (a static member called without arguments that hands out a
# pointer to a live object, the way a global pointer would) or a look-up of live objects by name (a static member
# that takes a name and returns a pointer) that the allowance list does not name. A row whose name is gone fails
# too, so that the list shrinks as the setters and globals go.
# Usage: cmake -DKYX_ROOT=<tree> -DKYX_SCAN=<folder;...> -DKYX_ALLOWED=<list file> -P check_published_services.cmake
# The list has one row per name: <path from the tree>|<name>; # starts a comment.

cmake_minimum_required(VERSION 3.25)
set(_setter_pattern
    "\n([ \t]+static[ \t]+)?(void|bool)[ \t]+([A-Z]*(Set|set|Install|Register|release)([A-Z0-9_][A-Za-z0-9_]*)?)[ \t]*\\(([^,)]*)([,)])")
# A function handed what it fills (its first parameter a reference that is not const: the report module it adds
# reports to, the field it writes) works on that object and publishes nothing; neither does a SetUp... function,
# the verb "set up" (it makes stored files or a handed object ready).
set(_fills_handed_pattern "^[ \t\n]*[A-Za-z_][A-Za-z0-9_:<> ]*&[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*$")
# So does one handed a pointer to the object it works on, followed by what it does to it (a widget and the colour
# it paints it, a session and the folder it points it at); a pointer alone is what a setter keeps.
set(_handed_pointer_pattern "^[ \t\n]*[A-Za-z_][A-Za-z0-9_:<> ]*[*][ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*$")
# The declarators of an extern up to its ';' (a type of one or more words, then the names); the ';' itself stays
# out of the match, where it would split the list of matches.
set(_global_pattern "\nextern[ \t]+([A-Za-z_][A-Za-z0-9_:<>]*[ \t*&]+)+([^;(]+)")

# A reference or a pointer as the whole result, a template argument list of one parenthesised signature allowed
# (std::function<...(...)>&); a result that begins with const hands out nothing that can change.
set(_result "([A-Za-z_][^;(){}\n=]*(\\([^)\n]*\\)[^;(){}\n=]*)?)")
# A parameter with a default: a function whose every parameter has one is called without any, as a registry or an
# accessor is (the default may be a call, as QString()).
set(_defaulted "[^(),=]+=([^(),]|\\([^()]*\\))*")
set(_no_arguments "\\(([ \t]*|${_defaulted}(,${_defaulted})*)\\)")
set(_registry_pattern "\n([ \t]+static[ \t]+)?${_result}&[ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]*${_no_arguments}")
set(_lookup_pattern
    "\n[ \t]+static[ \t]+${_result}[*][ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]*\\([ \t]*const[ \t]+QString[ \t]*&[^,)]*\\)")
set(_accessor_pattern "\n[ \t]+static[ \t]+${_result}[*][ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]*${_no_arguments}")

set(_rows "")
file(STRINGS "${KYX_ALLOWED}" _lines)
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT _line MATCHES "^([^|]+)[|]([A-Za-z_][A-Za-z0-9_]*)$")
    message(SEND_ERROR "${KYX_ALLOWED}: a row must read <path>|<name>: ${_line}")
    continue()
  endif()
  list(APPEND _rows "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}")
endforeach()

set(_files "")
foreach(_folder IN LISTS KYX_SCAN)
  file(GLOB_RECURSE _in RELATIVE "${KYX_ROOT}" "${KYX_ROOT}/${_folder}/*.h")
  list(APPEND _files ${_in})
endforeach()
list(SORT _files)
set(_found "")
foreach(_file IN LISTS _files)
  file(READ "${KYX_ROOT}/${_file}" _text)
  # What a comment says is not declared; a leading line break lets the first line match like the others.
  string(REGEX REPLACE "/[*]([^*]|[*]+[^*/])*[*]+/" "" _text "${_text}")
  string(REGEX REPLACE "//[^\n]*" "" _text "${_text}")
  set(_text "\n${_text}")
  set(_names "")
  string(REGEX MATCHALL "${_setter_pattern}" _hits "${_text}")
  foreach(_hit IN LISTS _hits)
    string(REGEX MATCH "${_setter_pattern}" _ "${_hit}")
    set(_name "${CMAKE_MATCH_3}")
    set(_first "${CMAKE_MATCH_6}")
    set(_more "${CMAKE_MATCH_7}")
    if(_name MATCHES "^[A-Z]*SetUp[A-Z]")
      continue()
    endif()
    if(NOT _first MATCHES "^[ \t\n]*const[ \t]" AND (_first MATCHES "${_fills_handed_pattern}" OR
                                                     (_more STREQUAL "," AND _first MATCHES "${_handed_pointer_pattern}")))
      continue()
    endif()
    list(APPEND _names "${_name}")
  endforeach()
  string(REGEX MATCHALL "${_global_pattern}" _hits "${_text}")
  foreach(_hit IN LISTS _hits)
    # A constant or a C block publishes nothing that can change.
    if(_hit MATCHES "^\nextern[ \t]+(const|constexpr|\"C\")")
      continue()
    endif()
    string(REGEX MATCH "${_global_pattern}" _ "${_hit}")
    string(REGEX REPLACE "[*&]" " " _declarators "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "=[^,]*" "" _declarators "${_declarators}")
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" _declared "${_declarators}")
    list(APPEND _names ${_declared})
  endforeach()
  string(REGEX MATCHALL "${_registry_pattern}" _hits "${_text}")
  foreach(_hit IN LISTS _hits)
    string(REGEX MATCH "${_registry_pattern}" _ "${_hit}")
    set(_name "${CMAKE_MATCH_4}")
    if(NOT CMAKE_MATCH_2 MATCHES "^(const|constexpr)[ \t]")
      list(APPEND _names "${_name}")
    endif()
  endforeach()
  foreach(_kind IN ITEMS lookup accessor)
    set(_pattern "${_${_kind}_pattern}")
    string(REGEX MATCHALL "${_pattern}" _hits "${_text}")
    foreach(_hit IN LISTS _hits)
      string(REGEX MATCH "${_pattern}" _ "${_hit}")
      set(_name "${CMAKE_MATCH_3}")
      if(NOT CMAKE_MATCH_1 MATCHES "^(const|constexpr)[ \t]")
        list(APPEND _names "${_name}")
      endif()
    endforeach()
  endforeach()
  foreach(_name IN LISTS _names)
    list(APPEND _found "${_file}|${_name}")
    if(NOT "${_file}|${_name}" IN_LIST _rows)
      message(SEND_ERROR "${_file}: ${_name} is published for anyone to set or read. Hand it over through the "
                         "constructor of what needs it (the composition root in app/ makes both) instead.")
    endif()
  endforeach()
endforeach()
foreach(_row IN LISTS _rows)
  if(NOT _row IN_LIST _found)
    message(SEND_ERROR "${KYX_ALLOWED} names ${_row}, but no header scanned publishes it: remove the row.")
  endif()
endforeach()
list(LENGTH _files _scanned)
list(LENGTH _found _count)
message(STATUS "${_scanned} headers read, ${_count} setter(s), global(s) and registries found")
