# The build number shown in the field manual's version line: the repository's commit count, or
# its short hash when the count can't be read, or "?" outside a git checkout. Fixed at configure
# time (reconfigure to refresh it).
function(q51_build_number out_var)
  set(number "?")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE count RESULT_VARIABLE failed
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT failed AND count MATCHES "^[0-9]+$")
      set(number ${count})
    else()
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short HEAD
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE hash RESULT_VARIABLE failed
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(NOT failed AND hash MATCHES "^[0-9a-f]+$")
        set(number ${hash})
      endif()
    endif()
  endif()
  set(${out_var} ${number} PARENT_SCOPE)
endfunction()
