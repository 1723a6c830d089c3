# Checks every #include of the source tree against the table of allowed
# arrows in ARCHITECTURE.md, so that the map newcomers read is the rule the
# build enforces.
#
#   cmake -DROOT=<source dir> [-DSTAMP=<file>] -P check_includes.cmake
#   cmake -DROOT=<source dir> -DPROBE_FILE=ui/probe.cpp "-DPROBE_LINE=#include \"loop/x.h\"" -P ...
#
# A probe checks one made-up line as if it stood in the named file; the tests
# use it to prove that a wrong-way include is still refused.
#
# The table lists folders from the top of the layering down; a folder may name
# only folders below it, so the arrows can never form a cycle. `std` in a row
# means that folder's angle-bracket includes are C++ standard headers only (no
# POSIX, no terminal, no library header).

if(NOT ROOT)
  message(FATAL_ERROR "check_includes: ROOT not set")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/check_common.cmake")

# --- the table -------------------------------------------------------------
file(STRINGS "${ROOT}/ARCHITECTURE.md" doc_lines)
set(in_table FALSE)
set(order)
foreach(line IN LISTS doc_lines)
  if(line MATCHES "^<!-- arrows -->")
    set(in_table TRUE)
    continue()
  endif()
  if(line MATCHES "^<!-- /arrows -->")
    break()
  endif()
  if(NOT in_table)
    continue()
  endif()
  # | `folder` | `a` `b` ... | notes |
  if(line MATCHES "^\\| *`([a-z_/]+)` *\\|([^|]*)\\|")
    set(folder "${CMAKE_MATCH_1}")
    string(REGEX MATCHALL "`[a-z_/]+`" targets "${CMAKE_MATCH_2}")
    string(REPLACE "`" "" targets "${targets}")
    list(APPEND order "${folder}")
    set("allowed_${folder}" "${targets}")
  endif()
endforeach()
if(NOT order)
  message(FATAL_ERROR "check_includes: no arrows table between <!-- arrows --> and <!-- /arrows --> in ARCHITECTURE.md")
endif()

set(errors)
set(std_only)
list(LENGTH order n)
math(EXPR last "${n} - 1")
foreach(i RANGE ${last})
  list(GET order ${i} folder)
  foreach(target IN LISTS "allowed_${folder}")
    if(target STREQUAL "std")
      list(APPEND std_only "${folder}")
      continue()
    endif()
    list(FIND order "${target}" j)
    if(j EQUAL -1)
      list(APPEND errors "ARCHITECTURE.md: `${folder}` may include `${target}`, which has no row")
    elseif(NOT j GREATER i)
      list(APPEND errors "ARCHITECTURE.md: `${folder}` may include `${target}`, which stands above it: that arrow points up")
    endif()
  endforeach()
endforeach()

# The folder a repository path belongs to: host bindings are folders of their own.
function(folder_of path out)
  if(path MATCHES "^host/([^/]+)/")
    set(${out} "host/${CMAKE_MATCH_1}" PARENT_SCOPE)
  elseif(path MATCHES "^([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Appends the faults of one include line standing in file `path` to `errors`.
macro(check_line path line)
  folder_of("${path}" from)
  if("${line}" MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
    set(header "${CMAKE_MATCH_1}")
    folder_of("${header}" to)
    if(to STREQUAL "")
      list(APPEND errors "${path}: #include \"${header}\": name headers from the repository root (folder/file.h)")
    elseif(NOT to STREQUAL from)
      list(FIND "allowed_${from}" "${to}" k)
      if(k EQUAL -1)
        list(APPEND errors "${path}: wrong-way include of \"${header}\": `${from}` may not include `${to}` (see ARCHITECTURE.md)")
      endif()
    endif()
  elseif("${line}" MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
    set(header "${CMAKE_MATCH_1}")
    list(FIND std_only "${from}" k)
    if(NOT k EQUAL -1 AND header MATCHES "[./]")
      list(APPEND errors "${path}: wrong-way include of <${header}>: `${from}` uses the C++ standard library only")
    endif()
  endif()
endmacro()

if(DEFINED PROBE_FILE)
  folder_of("${PROBE_FILE}" probe_folder)
  list(FIND order "${probe_folder}" k)
  if(k EQUAL -1)
    message(FATAL_ERROR "check_includes: the probe's folder `${probe_folder}` has no row")
  endif()
  check_line("${PROBE_FILE}" "${PROBE_LINE}")
else()
  # Every folder that holds source must have a row, so nothing escapes the table.
  checked_sources(sources "^(build[^/]*|tests|bench|fuzz|cmake|docs|\\.[^/]*)/")
  foreach(path IN LISTS sources)
    folder_of("${path}" from)
    list(FIND order "${from}" k)
    if(k EQUAL -1)
      list(APPEND errors "${path}: folder `${from}` has no row in the arrows table of ARCHITECTURE.md")
      continue()
    endif()
    file(STRINGS "${ROOT}/${path}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      check_line("${path}" "${line}")
    endforeach()
  endforeach()
endif()

end_check("include arrows")
