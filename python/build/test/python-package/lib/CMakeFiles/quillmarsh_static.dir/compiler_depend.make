# Empty compiler generated dependencies file for quillmarsh_static.
# This may be replaced when dependencies are built.
