file(REMOVE_RECURSE
  "libquillmarsh.pdb"
  "libquillmarsh.so"
  "libquillmarsh.so.1"
  "libquillmarsh.so.1.0.0"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/quillmarsh_shared.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
