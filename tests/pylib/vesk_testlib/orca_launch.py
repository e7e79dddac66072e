#!/usr/bin/python3
"""Starts Orca with each utterance written to a file as it is spoken:
orca_launch.py FILE [Orca's options].

Orca logs every utterance, as "SPEECH OUTPUT: '...'", to its Python logger "speech" (and to its
debug log, which it opens fully buffered, so that nothing shows there until it exits, and whose
full detail slows it down). A handler on that logger writes each line at once."""
import logging
import runpy
import sys

handler = logging.FileHandler(sys.argv[1], encoding="utf-8")
handler.setFormatter(logging.Formatter("%(message)s"))
logging.getLogger("speech").addHandler(handler)
sys.argv = ["orca", *sys.argv[2:]]
runpy.run_path("/usr/bin/orca", run_name="__main__")
