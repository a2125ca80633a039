# A header names its data members one way: m_ (see docs/NAMING.md). An F member may stand beside m_ members only
# where the system already had that name; the allowance list names each one. This check reads the headers and fails
# on an F member of a header that also declares m_ members when the list does not name it, and on a row of the list
# whose member the header no longer declares, so that the list shrinks as the names go.
# Usage: cmake -DKYX_ROOT=<tree> -DKYX_SCAN=<folder;...> -DKYX_ALLOWED=<list file> -P check_member_prefixes.cmake
# The list has one row per member: <path from the tree>|<member>|<why>; # starts a comment.

cmake_minimum_required(VERSION 3.25)
# F + an upper-case letter + at least one lower-case one: FCompCode, FINIMaps, but not a constant like FIELD_LEN.
set(_f_name "F[A-Z][A-Z0-9_]*[a-z][A-Za-z0-9_]*")
set(_name "(${_f_name}|m_[A-Za-z0-9_]+)")

set(_rows "")
file(STRINGS "${KYX_ALLOWED}" _lines)
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT _line MATCHES "^([^|]+)[|](${_f_name})[|](.+)$")
    message(SEND_ERROR "${KYX_ALLOWED}: a row must read <path>|<F member>|<why>: ${_line}")
    continue()
  endif()
  string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}" _id)
  set(_allowed_${_id} TRUE)
  list(APPEND _rows "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}")
endforeach()

# The members a header's text declares: a name after a type (or after the comma of a list of them), followed by
# what may end a declarator. Comments, texts, argument lists and returned expressions are taken out first, so that a
# name used in an inline body or a call is not read as declared.
function(_kyx_declared_members text out)
  string(REGEX REPLACE "/[*]([^*]|[*]+[^*/])*[*]+/" "" text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REGEX REPLACE "\"([^\"\\\\\n]|\\\\.)*\"" "\"\"" text "${text}")
  set(_before "")
  while(NOT _before STREQUAL text)
    set(_before "${text}")
    string(REGEX REPLACE "[(][^()]*[)]" "<args>" text "${text}")
  endwhile()
  string(REGEX REPLACE "(^|[^A-Za-z0-9_])(return|delete|throw|else|case)[ \t\r\n][^;]*;" "\\1;" text "${text}")
  # A list "int FA, FB, FC;" overlaps itself: each pass marks the names it could reach, until none is left.
  set(_before "")
  while(NOT _before STREQUAL text)
    set(_before "${text}")
    string(REGEX REPLACE "([A-Za-z0-9_>*&,][ \t\r\n*&]+)${_name}([ \t\r\n]*[];,={[])" "\\1@member@\\2@\\3" text
                         "${text}")
  endwhile()
  string(REGEX MATCHALL "@member@[A-Za-z0-9_]+@" _marks "${text}")
  list(TRANSFORM _marks REPLACE "^@member@([A-Za-z0-9_]+)@$" "\\1")
  list(REMOVE_DUPLICATES _marks)
  set(${out} "${_marks}" PARENT_SCOPE)
endfunction()

set(_files "")
foreach(_folder IN LISTS KYX_SCAN)
  file(GLOB_RECURSE _in RELATIVE "${KYX_ROOT}" "${KYX_ROOT}/${_folder}/*.h")
  list(APPEND _files ${_in})
endforeach()
list(SORT _files)
set(_mixed 0)
foreach(_file IN LISTS _files)
  file(READ "${KYX_ROOT}/${_file}" _text)
  _kyx_declared_members("${_text}" _members)
  set(_f "${_members}")
  list(FILTER _f INCLUDE REGEX "^F")
  set(_m "${_members}")
  list(FILTER _m INCLUDE REGEX "^m_")
  foreach(_member IN LISTS _f)
    string(MAKE_C_IDENTIFIER "${_file}|${_member}" _id)
    if(DEFINED _allowed_${_id})
      list(REMOVE_ITEM _rows "${_file}|${_member}")
    elseif(_m)
      message(SEND_ERROR "${_file}: ${_member} stands beside m_ members (${_m}); a data member is named m_ + "
                         "lowerCamelCase, an F name only where the system had it (docs/NAMING.md).")
    endif()
  endforeach()
  if(_f AND _m)
    math(EXPR _mixed "${_mixed} + 1")
  endif()
endforeach()
foreach(_row IN LISTS _rows)
  message(SEND_ERROR "${KYX_ALLOWED} names ${_row}, but that header declares no such member: remove the row.")
endforeach()
list(LENGTH _files _scanned)
message(STATUS "${_scanned} headers read, ${_mixed} with both F and m_ members")
