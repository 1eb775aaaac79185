# Empty dependencies file for quillmarsh.
# This may be replaced when dependencies are built.
