file(REMOVE_RECURSE
  "CMakeFiles/_quillmarsh.dir/src/arguments.cpp.o"
  "CMakeFiles/_quillmarsh.dir/src/arguments.cpp.o.d"
  "CMakeFiles/_quillmarsh.dir/src/errors.cpp.o"
  "CMakeFiles/_quillmarsh.dir/src/errors.cpp.o.d"
  "CMakeFiles/_quillmarsh.dir/src/module.cpp.o"
  "CMakeFiles/_quillmarsh.dir/src/module.cpp.o.d"
  "CMakeFiles/_quillmarsh.dir/src/one_shot.cpp.o"
  "CMakeFiles/_quillmarsh.dir/src/one_shot.cpp.o.d"
  "CMakeFiles/_quillmarsh.dir/src/streaming.cpp.o"
  "CMakeFiles/_quillmarsh.dir/src/streaming.cpp.o.d"
  "_quillmarsh.cpython-311-x86_64-linux-gnu.so"
  "_quillmarsh.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/_quillmarsh.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
