# Empty compiler generated dependencies file for quillmarsh_shared.
# This may be replaced when dependencies are built.
