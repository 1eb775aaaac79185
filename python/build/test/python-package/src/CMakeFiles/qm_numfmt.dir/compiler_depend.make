# Empty compiler generated dependencies file for qm_numfmt.
# This may be replaced when dependencies are built.
