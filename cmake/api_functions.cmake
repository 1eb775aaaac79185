# The functions of the library's C API: the names that the header's QMSH_API declarations, one at
# the start of each line, declare.
function(quillmarsh_api_functions header out)
  file(STRINGS ${header} declarations REGEX "^QMSH_API ")
  set(names)
  foreach(declaration IN LISTS declarations)
    if(NOT declaration MATCHES "[ *](qmsh_[a-z0-9_]+)\\(")
      message(FATAL_ERROR "${header}: no function name in \"${declaration}\"")
    endif()
    list(APPEND names ${CMAKE_MATCH_1})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()
