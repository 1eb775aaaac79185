
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/python/lib/api/compressor.cpp" "lib/CMakeFiles/quillmarsh_objects.dir/api/compressor.cpp.o" "gcc" "lib/CMakeFiles/quillmarsh_objects.dir/api/compressor.cpp.o.d"
  "/work/wt/python/lib/api/decompressor.cpp" "lib/CMakeFiles/quillmarsh_objects.dir/api/decompressor.cpp.o" "gcc" "lib/CMakeFiles/quillmarsh_objects.dir/api/decompressor.cpp.o.d"
  "/work/wt/python/lib/api/status.cpp" "lib/CMakeFiles/quillmarsh_objects.dir/api/status.cpp.o" "gcc" "lib/CMakeFiles/quillmarsh_objects.dir/api/status.cpp.o.d"
  "/work/wt/python/lib/codec/emitters.cpp" "lib/CMakeFiles/quillmarsh_objects.dir/codec/emitters.cpp.o" "gcc" "lib/CMakeFiles/quillmarsh_objects.dir/codec/emitters.cpp.o.d"
  "/work/wt/python/lib/compress/compress_block.cpp" "lib/CMakeFiles/quillmarsh_objects.dir/compress/compress_block.cpp.o" "gcc" "lib/CMakeFiles/quillmarsh_objects.dir/compress/compress_block.cpp.o.d"
  "/work/wt/python/lib/compress/match_finder.cpp" "lib/CMakeFiles/quillmarsh_objects.dir/compress/match_finder.cpp.o" "gcc" "lib/CMakeFiles/quillmarsh_objects.dir/compress/match_finder.cpp.o.d"
  "/work/wt/python/lib/compress/parallel_compressor.cpp" "lib/CMakeFiles/quillmarsh_objects.dir/compress/parallel_compressor.cpp.o" "gcc" "lib/CMakeFiles/quillmarsh_objects.dir/compress/parallel_compressor.cpp.o.d"
  "/work/wt/python/lib/compress/worker_pool.cpp" "lib/CMakeFiles/quillmarsh_objects.dir/compress/worker_pool.cpp.o" "gcc" "lib/CMakeFiles/quillmarsh_objects.dir/compress/worker_pool.cpp.o.d"
  "/work/wt/python/lib/platform/cpu_count.cpp" "lib/CMakeFiles/quillmarsh_objects.dir/platform/cpu_count.cpp.o" "gcc" "lib/CMakeFiles/quillmarsh_objects.dir/platform/cpu_count.cpp.o.d"
  "/work/wt/python/lib/platform/large_pages.cpp" "lib/CMakeFiles/quillmarsh_objects.dir/platform/large_pages.cpp.o" "gcc" "lib/CMakeFiles/quillmarsh_objects.dir/platform/large_pages.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
