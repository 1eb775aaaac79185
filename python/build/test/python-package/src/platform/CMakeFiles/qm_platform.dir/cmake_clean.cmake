file(REMOVE_RECURSE
  "CMakeFiles/qm_platform.dir/output_space.cpp.o"
  "CMakeFiles/qm_platform.dir/output_space.cpp.o.d"
  "CMakeFiles/qm_platform.dir/platform.cpp.o"
  "CMakeFiles/qm_platform.dir/platform.cpp.o.d"
  "CMakeFiles/qm_platform.dir/replacement.cpp.o"
  "CMakeFiles/qm_platform.dir/replacement.cpp.o.d"
  "CMakeFiles/qm_platform.dir/standard_streams.cpp.o"
  "CMakeFiles/qm_platform.dir/standard_streams.cpp.o.d"
  "libqm_platform.a"
  "libqm_platform.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/qm_platform.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
