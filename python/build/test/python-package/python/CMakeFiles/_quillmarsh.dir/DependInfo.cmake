
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/python/python/src/arguments.cpp" "python/CMakeFiles/_quillmarsh.dir/src/arguments.cpp.o" "gcc" "python/CMakeFiles/_quillmarsh.dir/src/arguments.cpp.o.d"
  "/work/wt/python/python/src/errors.cpp" "python/CMakeFiles/_quillmarsh.dir/src/errors.cpp.o" "gcc" "python/CMakeFiles/_quillmarsh.dir/src/errors.cpp.o.d"
  "/work/wt/python/python/src/module.cpp" "python/CMakeFiles/_quillmarsh.dir/src/module.cpp.o" "gcc" "python/CMakeFiles/_quillmarsh.dir/src/module.cpp.o.d"
  "/work/wt/python/python/src/one_shot.cpp" "python/CMakeFiles/_quillmarsh.dir/src/one_shot.cpp.o" "gcc" "python/CMakeFiles/_quillmarsh.dir/src/one_shot.cpp.o.d"
  "/work/wt/python/python/src/streaming.cpp" "python/CMakeFiles/_quillmarsh.dir/src/streaming.cpp.o" "gcc" "python/CMakeFiles/_quillmarsh.dir/src/streaming.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/python/python/build/test/python-package/lib/CMakeFiles/quillmarsh_static.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
