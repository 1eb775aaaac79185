# Empty dependencies file for quillmarsh_objects.
# This may be replaced when dependencies are built.
