file(REMOVE_RECURSE
  "libqm_platform.a"
)
