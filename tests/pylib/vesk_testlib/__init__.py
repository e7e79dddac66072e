"""What the Python tests share: the oracle's facts (oracle), PNG pictures (pictures), the
resources of Windows programs (pe_resources) and the game program started and ended for a test
(game). ctest puts tests/pylib on PYTHONPATH."""
