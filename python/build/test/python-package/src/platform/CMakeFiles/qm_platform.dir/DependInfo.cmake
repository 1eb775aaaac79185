
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/python/src/platform/output_space.cpp" "src/platform/CMakeFiles/qm_platform.dir/output_space.cpp.o" "gcc" "src/platform/CMakeFiles/qm_platform.dir/output_space.cpp.o.d"
  "/work/wt/python/src/platform/platform.cpp" "src/platform/CMakeFiles/qm_platform.dir/platform.cpp.o" "gcc" "src/platform/CMakeFiles/qm_platform.dir/platform.cpp.o.d"
  "/work/wt/python/src/platform/replacement.cpp" "src/platform/CMakeFiles/qm_platform.dir/replacement.cpp.o" "gcc" "src/platform/CMakeFiles/qm_platform.dir/replacement.cpp.o.d"
  "/work/wt/python/src/platform/standard_streams.cpp" "src/platform/CMakeFiles/qm_platform.dir/standard_streams.cpp.o" "gcc" "src/platform/CMakeFiles/qm_platform.dir/standard_streams.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
