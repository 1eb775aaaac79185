# Empty compiler generated dependencies file for qm_output_file.
# This may be replaced when dependencies are built.
