"""What the Python tests share: the oracle's facts (oracle), PNG pictures (pictures) and the
resources of Windows programs (pe_resources). ctest puts tests/pylib on PYTHONPATH."""
