file(REMOVE_RECURSE
  "CMakeFiles/qm_output_file.dir/output_file.cpp.o"
  "CMakeFiles/qm_output_file.dir/output_file.cpp.o.d"
  "libqm_output_file.a"
  "libqm_output_file.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/qm_output_file.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
