# Empty compiler generated dependencies file for qm_streams.
# This may be replaced when dependencies are built.
