
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/python/src/quillmarsh.cpp" "src/CMakeFiles/quillmarsh.dir/quillmarsh.cpp.o" "gcc" "src/CMakeFiles/quillmarsh.dir/quillmarsh.cpp.o.d"
  "/work/wt/python/src/thread_count.cpp" "src/CMakeFiles/quillmarsh.dir/thread_count.cpp.o" "gcc" "src/CMakeFiles/quillmarsh.dir/thread_count.cpp.o.d"
  "/work/wt/python/src/usage.cpp" "src/CMakeFiles/quillmarsh.dir/usage.cpp.o" "gcc" "src/CMakeFiles/quillmarsh.dir/usage.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/python/python/build/test/python-package/src/modes/CMakeFiles/qm_modes.dir/DependInfo.cmake"
  "/work/wt/python/python/build/test/python-package/src/dumper/CMakeFiles/qm_dumper.dir/DependInfo.cmake"
  "/work/wt/python/python/build/test/python-package/src/CMakeFiles/qm_numfmt.dir/DependInfo.cmake"
  "/work/wt/python/python/build/test/python-package/src/CMakeFiles/qm_output_file.dir/DependInfo.cmake"
  "/work/wt/python/python/build/test/python-package/src/platform/CMakeFiles/qm_platform.dir/DependInfo.cmake"
  "/work/wt/python/python/build/test/python-package/lib/CMakeFiles/quillmarsh_static.dir/DependInfo.cmake"
  "/work/wt/python/python/build/test/python-package/src/CMakeFiles/qm_streams.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
