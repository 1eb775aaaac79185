file(REMOVE_RECURSE
  "libqm_streams.a"
)
