
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/python/src/dumper/decode_in_memory.cpp" "src/dumper/CMakeFiles/qm_dumper.dir/decode_in_memory.cpp.o" "gcc" "src/dumper/CMakeFiles/qm_dumper.dir/decode_in_memory.cpp.o.d"
  "/work/wt/python/src/dumper/dump_contexts.cpp" "src/dumper/CMakeFiles/qm_dumper.dir/dump_contexts.cpp.o" "gcc" "src/dumper/CMakeFiles/qm_dumper.dir/dump_contexts.cpp.o.d"
  "/work/wt/python/src/dumper/pattern_finder.cpp" "src/dumper/CMakeFiles/qm_dumper.dir/pattern_finder.cpp.o" "gcc" "src/dumper/CMakeFiles/qm_dumper.dir/pattern_finder.cpp.o.d"
  "/work/wt/python/src/dumper/pattern_line.cpp" "src/dumper/CMakeFiles/qm_dumper.dir/pattern_line.cpp.o" "gcc" "src/dumper/CMakeFiles/qm_dumper.dir/pattern_line.cpp.o.d"
  "/work/wt/python/src/dumper/text_statistics.cpp" "src/dumper/CMakeFiles/qm_dumper.dir/text_statistics.cpp.o" "gcc" "src/dumper/CMakeFiles/qm_dumper.dir/text_statistics.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/python/python/build/test/python-package/src/modes/CMakeFiles/qm_modes.dir/DependInfo.cmake"
  "/work/wt/python/python/build/test/python-package/src/CMakeFiles/qm_numfmt.dir/DependInfo.cmake"
  "/work/wt/python/python/build/test/python-package/src/CMakeFiles/qm_output_file.dir/DependInfo.cmake"
  "/work/wt/python/python/build/test/python-package/src/platform/CMakeFiles/qm_platform.dir/DependInfo.cmake"
  "/work/wt/python/python/build/test/python-package/src/CMakeFiles/qm_streams.dir/DependInfo.cmake"
  "/work/wt/python/python/build/test/python-package/lib/CMakeFiles/quillmarsh_static.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
