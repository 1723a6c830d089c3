# Checks that what only Linux offers is called in one place, the seam
# host/common/os_calls_linux.cpp behind host/common/os_calls.h, so that the
# rest of the tree names what it needs and a port replaces one file.
#
#   cmake -DROOT=<source dir> -P check_linux_calls.cmake
#   cmake -DROOT=<source dir> -DPROBE_FILE=host/dosfs/probe.cpp "-DPROBE_LINE=..." -P ...
#
# A probe checks one made-up line as if it stood in the named file; the tests
# use it to prove that a call outside the seam is still refused.
#
# Linux's own headers (<linux/...>) may also stand in a file that says Linux
# in its name: the attribute store's FAT ioctls and the Linux console's are
# whole bindings of their own, not calls that other code makes on the way.
# The tests are not checked: they look at the host the bindings run on.

cmake_minimum_required(VERSION 3.20)
if(NOT ROOT)
  message(FATAL_ERROR "check_linux_calls: ROOT not set")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/check_common.cmake")

set(seam "host/common/os_calls_linux.cpp")
# As words: the /proc links of a process, O_PATH, raw system calls and the
# calls that only Linux has.
set(word_start "(^|[^A-Za-z0-9_])")
set(word_end "([^A-Za-z0-9_]|$)")
set(calls "O_PATH|O_TMPFILE|openat2|RESOLVE_[A-Z_]+|AT_EMPTY_PATH|renameat2|RENAME_NOREPLACE|pidfd_open|timerfd_[a-z]+|prctl|close_range|CLOSE_RANGE_[A-Z]+|getxattrat|getdents64|getdents|syscall|SYS_[A-Za-z0-9_]+")
set(call_pattern "/proc/self|${word_start}(${calls})${word_end}")
set(header_pattern "^[ \t]*#[ \t]*include[ \t]*<linux/")

set(errors)
# The line as a message shows it: a semicolon would cut the list of errors.
macro(shown_line line)
  string(STRIP "${line}" shown)
  string(REPLACE ";" "" shown "${shown}")
endmacro()

macro(check_line path line)
  if(NOT "${path}" STREQUAL "${seam}")
    if("${line}" MATCHES "${call_pattern}")
      shown_line("${line}")
      list(APPEND errors "${path}: a Linux-only call outside ${seam}: ${shown}")
    endif()
    get_filename_component(name "${path}" NAME)
    if("${line}" MATCHES "${header_pattern}" AND NOT name MATCHES "linux")
      shown_line("${line}")
      list(APPEND errors "${path}: a Linux header in a file that does not say Linux in its name: ${shown}")
    endif()
  endif()
endmacro()

if(DEFINED PROBE_FILE)
  check_line("${PROBE_FILE}" "${PROBE_LINE}")
else()
  checked_sources(sources "^(build[^/]*|tests|cmake|docs|\\.[^/]*)/")
  foreach(path IN LISTS sources)
    file(STRINGS "${ROOT}/${path}" lines REGEX "/proc/self|${calls}|linux/")
    foreach(line IN LISTS lines)
      check_line("${path}" "${line}")
    endforeach()
  endforeach()
  if(NOT EXISTS "${ROOT}/${seam}")
    list(APPEND errors "${seam}: the seam is gone; move this check with it")
  endif()
endif()

end_check("Linux-only calls")
