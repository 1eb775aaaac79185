# Written by the build from the project's version.
__version__ = "3.0"
