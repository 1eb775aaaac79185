file(REMOVE_RECURSE
  "CMakeFiles/quillmarsh.dir/quillmarsh.cpp.o"
  "CMakeFiles/quillmarsh.dir/quillmarsh.cpp.o.d"
  "CMakeFiles/quillmarsh.dir/thread_count.cpp.o"
  "CMakeFiles/quillmarsh.dir/thread_count.cpp.o.d"
  "CMakeFiles/quillmarsh.dir/usage.cpp.o"
  "CMakeFiles/quillmarsh.dir/usage.cpp.o.d"
  "quillmarsh"
  "quillmarsh.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/quillmarsh.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
