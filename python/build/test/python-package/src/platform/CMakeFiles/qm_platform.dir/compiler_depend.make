# Empty compiler generated dependencies file for qm_platform.
# This may be replaced when dependencies are built.
