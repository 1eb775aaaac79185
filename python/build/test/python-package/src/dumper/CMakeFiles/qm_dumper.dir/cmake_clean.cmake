file(REMOVE_RECURSE
  "CMakeFiles/qm_dumper.dir/decode_in_memory.cpp.o"
  "CMakeFiles/qm_dumper.dir/decode_in_memory.cpp.o.d"
  "CMakeFiles/qm_dumper.dir/dump_contexts.cpp.o"
  "CMakeFiles/qm_dumper.dir/dump_contexts.cpp.o.d"
  "CMakeFiles/qm_dumper.dir/pattern_finder.cpp.o"
  "CMakeFiles/qm_dumper.dir/pattern_finder.cpp.o.d"
  "CMakeFiles/qm_dumper.dir/pattern_line.cpp.o"
  "CMakeFiles/qm_dumper.dir/pattern_line.cpp.o.d"
  "CMakeFiles/qm_dumper.dir/text_statistics.cpp.o"
  "CMakeFiles/qm_dumper.dir/text_statistics.cpp.o.d"
  "libqm_dumper.a"
  "libqm_dumper.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/qm_dumper.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
