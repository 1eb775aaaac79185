file(REMOVE_RECURSE
  "libqm_dumper.a"
)
