# CMake generated Testfile for 
# Source directory: /work/wt/python
# Build directory: /work/wt/python/python/build/test/python-package
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("lib")
subdirs("src")
subdirs("python")
