file(REMOVE_RECURSE
  "CMakeFiles/quillmarsh_objects.dir/api/compressor.cpp.o"
  "CMakeFiles/quillmarsh_objects.dir/api/compressor.cpp.o.d"
  "CMakeFiles/quillmarsh_objects.dir/api/decompressor.cpp.o"
  "CMakeFiles/quillmarsh_objects.dir/api/decompressor.cpp.o.d"
  "CMakeFiles/quillmarsh_objects.dir/api/status.cpp.o"
  "CMakeFiles/quillmarsh_objects.dir/api/status.cpp.o.d"
  "CMakeFiles/quillmarsh_objects.dir/codec/emitters.cpp.o"
  "CMakeFiles/quillmarsh_objects.dir/codec/emitters.cpp.o.d"
  "CMakeFiles/quillmarsh_objects.dir/compress/compress_block.cpp.o"
  "CMakeFiles/quillmarsh_objects.dir/compress/compress_block.cpp.o.d"
  "CMakeFiles/quillmarsh_objects.dir/compress/match_finder.cpp.o"
  "CMakeFiles/quillmarsh_objects.dir/compress/match_finder.cpp.o.d"
  "CMakeFiles/quillmarsh_objects.dir/compress/parallel_compressor.cpp.o"
  "CMakeFiles/quillmarsh_objects.dir/compress/parallel_compressor.cpp.o.d"
  "CMakeFiles/quillmarsh_objects.dir/compress/worker_pool.cpp.o"
  "CMakeFiles/quillmarsh_objects.dir/compress/worker_pool.cpp.o.d"
  "CMakeFiles/quillmarsh_objects.dir/platform/cpu_count.cpp.o"
  "CMakeFiles/quillmarsh_objects.dir/platform/cpu_count.cpp.o.d"
  "CMakeFiles/quillmarsh_objects.dir/platform/large_pages.cpp.o"
  "CMakeFiles/quillmarsh_objects.dir/platform/large_pages.cpp.o.d"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/quillmarsh_objects.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
