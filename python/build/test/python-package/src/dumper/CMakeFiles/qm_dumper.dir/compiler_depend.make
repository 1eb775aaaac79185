# Empty compiler generated dependencies file for qm_dumper.
# This may be replaced when dependencies are built.
