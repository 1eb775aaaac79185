"""Dask's own tests run against the codec (see conftest.py); a package, so that its conftest does
not stand in for the package tests' own conftest module."""
