file(REMOVE_RECURSE
  "libqm_output_file.a"
)
