# The window's thread never waits: host, process and plug-in waits go through the one waiter (src/platform/wait),
# boxes and file dialogs through the dialog service (src/platform/ui). This check reads the sources and fails on a
# static QMessageBox, QFileDialog or QInputDialog call, a wait of a process or socket (waitForFinished,
# waitForStarted, waitForBytesWritten, waitForReadyRead), a QThread sleep or a processEvents in a file the
# allowance list does not name for it, or more of them than it allows there. A row that allows more than the file still holds fails
# too, so that the list shrinks as the calls go.
# Usage: cmake -DKYX_ROOT=<tree> -DKYX_SCAN=<folder;...> -DKYX_ALLOWED=<list file> -P check_blocking_calls.cmake
# The list has one row per file and call: <path from the tree>|<call>|<how many>|<why>; # starts a comment.

cmake_minimum_required(VERSION 3.25)
set(_calls QMessageBox QFileDialog QInputDialog waitForFinished waitForStarted waitForBytesWritten waitForReadyRead
    sleep processEvents)
set(_pattern_QMessageBox "QMessageBox::(information|warning|critical|question|about|aboutQt)[ \t\r\n]*\\(")
set(_pattern_QFileDialog "QFileDialog::get[A-Za-z]+[ \t\r\n]*\\(")
set(_pattern_QInputDialog "QInputDialog::get[A-Za-z]+[ \t\r\n]*\\(")
set(_pattern_waitForFinished "waitForFinished[ \t\r\n]*\\(")
set(_pattern_waitForStarted "waitForStarted[ \t\r\n]*\\(")
set(_pattern_waitForBytesWritten "waitForBytesWritten[ \t\r\n]*\\(")
set(_pattern_waitForReadyRead "waitForReadyRead[ \t\r\n]*\\(")
set(_pattern_sleep "QThread::(sleep|msleep|usleep)[ \t\r\n]*\\(")
set(_pattern_processEvents "processEvents[ \t\r\n]*\\(")

# The allowance per file and call.
set(_rows "")
file(STRINGS "${KYX_ALLOWED}" _lines)
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT _line MATCHES "^([^|]+)[|]([A-Za-z]+)[|]([0-9]+)[|](.+)$")
    message(SEND_ERROR "${KYX_ALLOWED}: a row must read <path>|<call>|<how many>|<why>: ${_line}")
    continue()
  endif()
  set(_path "${CMAKE_MATCH_1}")
  set(_call "${CMAKE_MATCH_2}")
  if(NOT _call IN_LIST _calls)
    message(SEND_ERROR "${KYX_ALLOWED}: ${_call} is none of the calls checked (${_calls})")
  endif()
  string(MAKE_C_IDENTIFIER "${_path}|${_call}" _id)
  set(_allowed_${_id} "${CMAKE_MATCH_3}")
  list(APPEND _rows "${_path}|${_call}")
endforeach()

set(_found 0)
set(_files "")
foreach(_folder IN LISTS KYX_SCAN)
  file(GLOB_RECURSE _in RELATIVE "${KYX_ROOT}" "${KYX_ROOT}/${_folder}/*.cpp" "${KYX_ROOT}/${_folder}/*.h")
  list(APPEND _files ${_in})
endforeach()
list(SORT _files)
foreach(_file IN LISTS _files)
  file(READ "${KYX_ROOT}/${_file}" _text)
  # What a comment says is not called.
  string(REGEX REPLACE "/[*]([^*]|[*]+[^*/])*[*]+/" "" _text "${_text}")
  string(REGEX REPLACE "//[^\n]*" "" _text "${_text}")
  foreach(_call IN LISTS _calls)
    string(REGEX MATCHALL "${_pattern_${_call}}" _hits "${_text}")
    list(LENGTH _hits _count)
    string(MAKE_C_IDENTIFIER "${_file}|${_call}" _id)
    set(_allowed 0)
    if(DEFINED _allowed_${_id})
      set(_allowed "${_allowed_${_id}}")
      list(REMOVE_ITEM _rows "${_file}|${_call}")
    endif()
    if(_count GREATER _allowed)
      message(SEND_ERROR "${_file}: ${_count} call(s) of ${_call}, ${_allowed} allowed. Go through the one waiter "
                         "(src/platform/wait) or the dialog service (src/platform/ui) instead.")
    elseif(_count LESS _allowed)
      message(SEND_ERROR "${_file}: ${_count} call(s) of ${_call}, but ${KYX_ALLOWED} allows ${_allowed}: "
                         "lower the count (remove the row at 0).")
    endif()
    math(EXPR _found "${_found} + ${_count}")
  endforeach()
endforeach()
foreach(_row IN LISTS _rows)
  message(SEND_ERROR "${KYX_ALLOWED} names ${_row}, but no file scanned has that path: remove the row.")
endforeach()
list(LENGTH _files _scanned)
message(STATUS "${_scanned} files read, ${_found} call(s) found")
