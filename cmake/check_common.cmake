# What the source checks share (check_includes.cmake, check_linux_calls.cmake):
# the files they read, and how they answer.

# The repository's sources, as paths from ROOT, but for those whose path
# matches skip (a regular expression).
function(checked_sources out skip)
  file(GLOB_RECURSE all RELATIVE "${ROOT}" "${ROOT}/*.h" "${ROOT}/*.cpp")
  set(kept)
  foreach(path IN LISTS all)
    if(NOT path MATCHES "${skip}")
      list(APPEND kept "${path}")
    endif()
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# Fails with the list `errors` under title, else says that a probe passed,
# or marks the whole tree checked in STAMP.
macro(end_check title)
  if(errors)
    list(JOIN errors "\n  " text)
    message(FATAL_ERROR "${title}:\n  ${text}")
  endif()
  if(DEFINED PROBE_FILE)
    message(STATUS "${title}: the probe is allowed")
  elseif(STAMP)
    file(TOUCH "${STAMP}")
  endif()
endmacro()
