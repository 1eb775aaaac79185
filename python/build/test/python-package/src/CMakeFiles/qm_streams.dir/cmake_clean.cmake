file(REMOVE_RECURSE
  "CMakeFiles/qm_streams.dir/streams.cpp.o"
  "CMakeFiles/qm_streams.dir/streams.cpp.o.d"
  "libqm_streams.a"
  "libqm_streams.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/qm_streams.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
