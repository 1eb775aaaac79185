file(REMOVE_RECURSE
  "libqm_modes.a"
)
