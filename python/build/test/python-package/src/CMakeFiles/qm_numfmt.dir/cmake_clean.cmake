file(REMOVE_RECURSE
  "CMakeFiles/qm_numfmt.dir/numfmt.cpp.o"
  "CMakeFiles/qm_numfmt.dir/numfmt.cpp.o.d"
  "libqm_numfmt.a"
  "libqm_numfmt.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/qm_numfmt.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
