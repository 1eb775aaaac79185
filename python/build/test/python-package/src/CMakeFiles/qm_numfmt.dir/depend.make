# Empty dependencies file for qm_numfmt.
# This may be replaced when dependencies are built.
