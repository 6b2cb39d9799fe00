"""Reads the tables of an MSI package with msitools' msiinfo."""
import os
import subprocess
import tempfile


def table(package, name):
    """The rows of a table as dicts by column name (no rows when the table is absent)."""
    # Binary columns are written out as files into the current folder.
    with tempfile.TemporaryDirectory() as scratch:
        text = subprocess.run(["msiinfo", "export", os.path.abspath(package), name], capture_output=True, text=True,
                              cwd=scratch).stdout
    lines = text.split("\r\n") if "\r\n" in text else text.split("\n")
    if len(lines) < 3:
        return []
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]
