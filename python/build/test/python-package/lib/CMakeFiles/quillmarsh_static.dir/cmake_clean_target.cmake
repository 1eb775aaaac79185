file(REMOVE_RECURSE
  "libquillmarsh.a"
)
