#----------------------------------------------------------------
# Generated CMake target import file for configuration "Release".
#----------------------------------------------------------------

# Commands may need to know the format version.
set(CMAKE_IMPORT_FILE_VERSION 1)

# Import target "quillmarsh::quillmarsh" for configuration "Release"
set_property(TARGET quillmarsh::quillmarsh APPEND PROPERTY IMPORTED_CONFIGURATIONS RELEASE)
set_target_properties(quillmarsh::quillmarsh PROPERTIES
  IMPORTED_LOCATION_RELEASE "${_IMPORT_PREFIX}/lib/libquillmarsh.so.1.0.0"
  IMPORTED_SONAME_RELEASE "libquillmarsh.so.1"
  )

list(APPEND _cmake_import_check_targets quillmarsh::quillmarsh )
list(APPEND _cmake_import_check_files_for_quillmarsh::quillmarsh "${_IMPORT_PREFIX}/lib/libquillmarsh.so.1.0.0" )

# Import target "quillmarsh::quillmarsh_static" for configuration "Release"
set_property(TARGET quillmarsh::quillmarsh_static APPEND PROPERTY IMPORTED_CONFIGURATIONS RELEASE)
set_target_properties(quillmarsh::quillmarsh_static PROPERTIES
  IMPORTED_LINK_INTERFACE_LANGUAGES_RELEASE "CXX"
  IMPORTED_LOCATION_RELEASE "${_IMPORT_PREFIX}/lib/libquillmarsh.a"
  )

list(APPEND _cmake_import_check_targets quillmarsh::quillmarsh_static )
list(APPEND _cmake_import_check_files_for_quillmarsh::quillmarsh_static "${_IMPORT_PREFIX}/lib/libquillmarsh.a" )

# Commands beyond this point should not need to know the version.
set(CMAKE_IMPORT_FILE_VERSION)
