# Empty dependencies file for _quillmarsh.
# This may be replaced when dependencies are built.
