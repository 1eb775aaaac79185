file(REMOVE_RECURSE
  "libqm_numfmt.a"
)
