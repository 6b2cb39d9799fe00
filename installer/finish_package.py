#!/usr/bin/env python3
"""Completes the MSI package that wixl built, in place, with what wixl cannot
write (msitools' msibuild changes the tables):
  finish_package.py PACKAGE FILES_DIR
- the File table's Version and Language of each file, from the file's own
  version resource, so that Windows Installer applies its version rules to
  the files and inventory tools show their versions;
- the upgrade of lower versions includes this version itself (a rebuilt
  package of an installed version replaces it): wixl drops IncludeMaximum;
- the public properties an administrator may give on the command line are
  secure, so that they reach the installation of a per-machine package;
- the program's own registry key is removed whole with the product, together
  with what the program wrote there itself."""
import os
import subprocess
import sys

from msitables import table
from peresources import file_version_and_language

UPGRADE_VERSION_MIN_INCLUSIVE, UPGRADE_VERSION_MAX_INCLUSIVE = 256, 512
SECURE_PROPERTIES = ["OLDERFOUND", "NEWERFOUND", "INSTALLDIR", "NICDLLS", "NETWORKTESTS"]
HKLM = 2
PROGRAM_KEY = "SOFTWARE\\kr220dia"
# The component that records the install folder in the program's key.
PROGRAM_KEY_COMPONENT = "InstallFolderRecord"


def quoted(text):
    return "'" + text.replace("'", "''") + "'"


def main(package, files_dir):
    queries = []
    for row in table(package, "File"):
        version, language = file_version_and_language(os.path.join(files_dir, row["FileName"]))
        queries.append(f"UPDATE File SET Version = {quoted(version)}, Language = {quoted(str(language))} "
                       f"WHERE File = {quoted(row['File'])}")
    # Attributes is part of the Upgrade table's key: the row is written anew.
    for row in table(package, "Upgrade"):
        if row["ActionProperty"] != "OLDERFOUND":
            continue
        queries.append("DELETE FROM Upgrade WHERE ActionProperty = 'OLDERFOUND'")
        queries.append(f"INSERT INTO Upgrade (UpgradeCode, VersionMin, VersionMax, Attributes, ActionProperty) "
                       f"VALUES ({quoted(row['UpgradeCode'])}, {quoted(row['VersionMin'])}, "
                       f"{quoted(row['VersionMax'])}, {UPGRADE_VERSION_MIN_INCLUSIVE | UPGRADE_VERSION_MAX_INCLUSIVE}, "
                       f"'OLDERFOUND')")
    queries.append(f"UPDATE Property SET Value = {quoted(';'.join(SECURE_PROPERTIES))} "
                   f"WHERE Property = 'SecureCustomProperties'")
    # A Registry row named "-" removes its key, with everything under it,
    # when its component is removed.
    queries.append(f"INSERT INTO `Registry` (`Registry`, `Root`, `Key`, `Name`, `Component_`) "
                   f"VALUES ('ProgramKeyRemoval', {HKLM}, {quoted(PROGRAM_KEY)}, '-', {quoted(PROGRAM_KEY_COMPONENT)})")
    for query in queries:
        subprocess.run(["msibuild", package, "-q", query], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
