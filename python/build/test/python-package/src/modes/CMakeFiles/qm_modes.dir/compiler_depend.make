# Empty compiler generated dependencies file for qm_modes.
# This may be replaced when dependencies are built.
