file(REMOVE_RECURSE
  "libquillmarsh.a"
  "libquillmarsh.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/quillmarsh_static.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
