
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/python/src/modes/compress_blocks.cpp" "src/modes/CMakeFiles/qm_modes.dir/compress_blocks.cpp.o" "gcc" "src/modes/CMakeFiles/qm_modes.dir/compress_blocks.cpp.o.d"
  "/work/wt/python/src/modes/compress_report.cpp" "src/modes/CMakeFiles/qm_modes.dir/compress_report.cpp.o" "gcc" "src/modes/CMakeFiles/qm_modes.dir/compress_report.cpp.o.d"
  "/work/wt/python/src/modes/decode_report.cpp" "src/modes/CMakeFiles/qm_modes.dir/decode_report.cpp.o" "gcc" "src/modes/CMakeFiles/qm_modes.dir/decode_report.cpp.o.d"
  "/work/wt/python/src/modes/decode_stream.cpp" "src/modes/CMakeFiles/qm_modes.dir/decode_stream.cpp.o" "gcc" "src/modes/CMakeFiles/qm_modes.dir/decode_stream.cpp.o.d"
  "/work/wt/python/src/modes/piece_writer.cpp" "src/modes/CMakeFiles/qm_modes.dir/piece_writer.cpp.o" "gcc" "src/modes/CMakeFiles/qm_modes.dir/piece_writer.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/python/python/build/test/python-package/src/CMakeFiles/qm_numfmt.dir/DependInfo.cmake"
  "/work/wt/python/python/build/test/python-package/src/CMakeFiles/qm_streams.dir/DependInfo.cmake"
  "/work/wt/python/python/build/test/python-package/src/platform/CMakeFiles/qm_platform.dir/DependInfo.cmake"
  "/work/wt/python/python/build/test/python-package/lib/CMakeFiles/quillmarsh_static.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
