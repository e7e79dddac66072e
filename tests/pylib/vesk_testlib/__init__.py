"""What the Python tests share: the oracle's facts and what a screen reader is told (oracle), the
player with a perfect memory (player), PNG pictures (pictures), the resources of Windows programs
(pe_resources) and the game program started and ended for a test (game). ctest puts tests/pylib
on PYTHONPATH."""
