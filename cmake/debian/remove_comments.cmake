# Run by cpack on the files it is about to package: takes the compilers' .comment sections out of
# the programs, the shared library and the static library's objects, as Debian's own packaging
# does when it strips (CMake's strip at install keeps them).
file(GLOB_RECURSE files LIST_DIRECTORIES false ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
foreach(file IN LISTS files)
  if(IS_SYMLINK ${file})
    continue()
  endif()
  file(READ ${file} magic LIMIT 8 HEX)
  # An ELF file, or an archive of them.
  if(magic MATCHES "^7f454c46" OR magic STREQUAL "213c617263683e0a")
    execute_process(COMMAND ${CPACK_QUILLMARSH_OBJCOPY} --remove-section=.comment --remove-section=.note ${file}
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "objcopy could not take the .comment section out of ${file}")
    endif()
  endif()
endforeach()
