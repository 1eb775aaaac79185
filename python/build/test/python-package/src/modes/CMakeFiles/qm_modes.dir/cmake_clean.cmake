file(REMOVE_RECURSE
  "CMakeFiles/qm_modes.dir/compress_blocks.cpp.o"
  "CMakeFiles/qm_modes.dir/compress_blocks.cpp.o.d"
  "CMakeFiles/qm_modes.dir/compress_report.cpp.o"
  "CMakeFiles/qm_modes.dir/compress_report.cpp.o.d"
  "CMakeFiles/qm_modes.dir/decode_report.cpp.o"
  "CMakeFiles/qm_modes.dir/decode_report.cpp.o.d"
  "CMakeFiles/qm_modes.dir/decode_stream.cpp.o"
  "CMakeFiles/qm_modes.dir/decode_stream.cpp.o.d"
  "CMakeFiles/qm_modes.dir/piece_writer.cpp.o"
  "CMakeFiles/qm_modes.dir/piece_writer.cpp.o.d"
  "libqm_modes.a"
  "libqm_modes.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/qm_modes.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
