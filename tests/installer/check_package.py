#!/usr/bin/env python3
"""Checks the tables of an MSI package with msitools, without installing it,
so that the 32-bit package is checked also where it cannot run:
  check_package.py PACKAGE ARCH VERSION DIST_DIR
ARCH is x86 or x64; DIST_DIR holds the files that the package must carry."""
import os
import re
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "installer"))
from msitables import table  # noqa: E402
from peresources import file_version_and_language  # noqa: E402

SHIPPED = ["kr220dia.exe", "kr220dia.cpl", "kr220diag.exe", "KR220NIC.DLL", "kr220ctl.dll"]
HKLM = "2"
COMPONENT_64BIT = 256
LOCATOR_RAW, LOCATOR_64BIT = 2, 16
UPGRADE_ONLY_DETECT, UPGRADE_MIN_INCLUSIVE, UPGRADE_MAX_INCLUSIVE = 2, 256, 512
# How much of a product's name a list of installed programs shows at its usual width.
NAME_SHOWN = 24

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def sequence_of(rows, action):
    found = [int(r["Sequence"]) for r in rows if r["Action"] == action]
    return found[0] if found else None


def main(package, arch, version, dist):
    x64 = arch == "x64"
    properties = {r["Property"]: r["Value"] for r in table(package, "Property")}
    check(properties.get("ProductVersion") == version, f"ProductVersion {properties.get('ProductVersion')}, not {version}")
    check(properties.get("Manufacturer") == "Vexo Networks Inc.", f"Manufacturer {properties.get('Manufacturer')}")
    check(properties.get("ProductName", "").startswith("Tavrolin "),
          f"ProductName {properties.get('ProductName')}")
    check(properties.get("ALLUSERS") == "1", "not installed per machine (ALLUSERS)")
    check(re.fullmatch(r"\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}", properties.get("ProductCode", "")),
          f"product code {properties.get('ProductCode')}")
    # The two products tell apart in a list: the 32-bit one says so early.
    shown = properties.get("ProductName", "")[:NAME_SHOWN]
    check(("32-bit" in shown) == (not x64), f"the list shows \"{shown}\" of the {arch} product")
    # Programs and Features' support information, over https.
    for name in ("ARPURLINFOABOUT", "ARPHELPLINK"):
        check(properties.get(name, "").startswith("https://"), f"{name} {properties.get(name)}")
    check(properties.get("ARPCOMMENTS"), "no ARPCOMMENTS")
    secure = properties.get("SecureCustomProperties", "").split(";")
    for name in ("INSTALLDIR", "NICDLLS", "NETWORKTESTS"):
        check(name in secure, f"{name} is not among the secure properties {secure}")
    icons = [r["Name"] for r in table(package, "Icon")]
    check(properties.get("ARPPRODUCTICON") in icons, f"Programs and Features icon {properties.get('ARPPRODUCTICON')} not among {icons}")

    summary = subprocess.run(["msiinfo", "suminfo", package], capture_output=True, text=True).stdout
    template = "x64;1033" if x64 else "Intel;1033"
    check(f"Template: {template}" in summary, f"the summary's platform is not {template}")

    # The shipped files, as built, and no others: not the simulated plug-in.
    files = {r["FileName"]: r for r in table(package, "File")}
    check(sorted(files) == sorted(SHIPPED), f"files {sorted(files)}, not {sorted(SHIPPED)}")
    for name in set(files) & set(SHIPPED):
        size = os.path.getsize(os.path.join(dist, name))
        check(int(files[name]["FileSize"]) == size, f"{name}: {files[name]['FileSize']} bytes, the built file {size}")
        # Versioned files, as their own version resources say.
        file_version, language = file_version_and_language(os.path.join(dist, name))
        check((files[name]["Version"], files[name]["Language"]) == (file_version, str(language)),
              f"{name}: version {files[name]['Version']!r} language {files[name]['Language']!r} in the package, "
              f"{file_version} {language} in the file")

    # Into Program Files of the package's bitness, with components of that bitness.
    directories = {r["Directory"]: r for r in table(package, "Directory")}
    install = directories.get("INSTALLDIR", {})
    program_files = "ProgramFiles64Folder" if x64 else "ProgramFilesFolder"
    check(install.get("Directory_Parent") == program_files and install.get("DefaultDir") == "Tavrolin",
          f"installs into {install}, not {program_files}\\Tavrolin")
    components = table(package, "Component")
    for c in components:
        check(bool(int(c["Attributes"]) & COMPONENT_64BIT) == x64, f"component {c['Component']}: 64-bit is not {x64}")
        check(c["Directory_"] == "INSTALLDIR", f"component {c['Component']} goes to {c['Directory_']}")

    # Registry: the plug-in list, the switch of the tests past the adapter and
    # the install folder, each from its property; the Control Panel entry; and
    # the row that removes the program's own key whole with the product.
    registry = {(r["Root"], r["Key"], r["Name"]): r["Value"] for r in table(package, "Registry")}
    expected = {
        (HKLM, "SOFTWARE\\kr220dia", "nicdlls"): "[NICDLLSVALUE]",
        (HKLM, "SOFTWARE\\kr220dia", "NetworkTests"): "[NETWORKTESTSVALUE]",
        (HKLM, "SOFTWARE\\kr220dia", "InstallDir"): "[INSTALLDIR]",
        (HKLM, "SOFTWARE\\kr220dia", "-"): "",
        (HKLM, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cpls", "kr220dia"): "[#kr220dia.cpl]",
    }
    check(registry == expected, f"registry values {registry}, not {expected}")
    searches = {r["Property"]: r["Signature_"] for r in table(package, "AppSearch")}
    locators = {r["Signature_"]: r for r in table(package, "RegLocator")}
    actions = {r["Action"]: r for r in table(package, "CustomAction")}
    sequence = table(package, "InstallExecuteSequence")
    conditions = {r["Action"]: r["Condition"] for r in sequence}

    # Each value: the property given on the command line, else the installed
    # value (a raw search keeps its type), else the default.
    for value_property, name, default, command_line, target in (
            ("NICDLLSVALUE", "nicdlls", "KR220NIC.DLL", "NICDLLS", "[NICDLLS]"),
            ("NETWORKTESTSVALUE", "NetworkTests", "#1", "NETWORKTESTS", "#[NETWORKTESTS]")):
        check(properties.get(value_property) == default, f"{value_property} defaults to {properties.get(value_property)}")
        locator = locators.get(searches.get(value_property), {})
        check((locator.get("Root"), locator.get("Key"), locator.get("Name")) == (HKLM, "SOFTWARE\\kr220dia", name),
              f"{value_property} is not searched in the installed value: {locator}")
        check(locator.get("Type") == str(LOCATOR_RAW | (LOCATOR_64BIT if x64 else 0)),
              f"{value_property} search type {locator.get('Type')}")
        setters = [a for a in actions.values() if a["Source"] == value_property and a["Target"] == target]
        check(len(setters) == 1 and conditions.get(setters[0]["Action"]) == command_line and
              sequence_of(sequence, setters[0]["Action"]) > sequence_of(sequence, "AppSearch"),
              f"{command_line} on the command line does not win over the installed value: {setters}")
        check(command_line not in properties, f"{command_line} has a value of its own in the package")

    # The install folder: INSTALLDIR on the command line, else the one found,
    # before costing; Programs and Features shows it.
    locator = locators.get(searches.get("INSTALLDIRFOUND"), {})
    check((locator.get("Key"), locator.get("Name")) == ("SOFTWARE\\kr220dia", "InstallDir"),
          f"the install folder is not searched: {locator}")
    from_registry = [a for a in actions.values() if a["Source"] == "INSTALLDIR" and a["Target"] == "[INSTALLDIRFOUND]"]
    check(len(from_registry) == 1 and conditions.get(from_registry[0]["Action"]) == "INSTALLDIRFOUND AND NOT INSTALLDIR"
          and sequence_of(sequence, from_registry[0]["Action"]) < sequence_of(sequence, "CostFinalize"),
          f"the found folder is not taken before costing: {from_registry}")
    location = [a for a in actions.values() if a["Source"] == "ARPINSTALLLOCATION" and a["Target"] == "[INSTALLDIR]"]
    check(len(location) == 1 and sequence_of(sequence, location[0]["Action"]) > sequence_of(sequence, "CostFinalize"),
          f"ARPINSTALLLOCATION is not set: {location}")

    # The Start menu shortcut to the program.
    shortcuts = table(package, "Shortcut")
    check([(s["Directory_"], s["Target"], s["Component_"]) for s in shortcuts] ==
          [("ProgramMenuFolder", "[#kr220dia.exe]", files.get("kr220dia.exe", {}).get("Component_"))],
          f"shortcuts {shortcuts}")

    # Major upgrade: every installed version up to this one, this one too (a
    # rebuild), is found and removed inside this install's transaction, after
    # the installed values were read; a higher one stops the install.
    upgrades = table(package, "Upgrade")
    older = [u for u in upgrades if u["VersionMax"] == version and not int(u["Attributes"]) & UPGRADE_ONLY_DETECT]
    check(len(older) == 1 and older[0]["VersionMin"] == "0.0.0" and
          int(older[0]["Attributes"]) & (UPGRADE_MIN_INCLUSIVE | UPGRADE_MAX_INCLUSIVE) ==
          UPGRADE_MIN_INCLUSIVE | UPGRADE_MAX_INCLUSIVE and older[0]["ActionProperty"] in secure,
          f"installed versions up to this one are not removed: {upgrades}")
    higher = [u for u in upgrades if u["VersionMin"] == version and int(u["Attributes"]) & UPGRADE_ONLY_DETECT]
    launch = [c["Condition"] for c in table(package, "LaunchCondition")]
    check(len(higher) == 1 and not int(higher[0]["Attributes"]) & UPGRADE_MIN_INCLUSIVE and
          f"NOT {higher[0]['ActionProperty']}" in launch,
          f"a higher version does not stop the install: {upgrades} {launch}")
    order = [sequence_of(sequence, a) for a in
             ("AppSearch", "FindRelatedProducts", "InstallInitialize", "RemoveExistingProducts", "ProcessComponents")]
    check(None not in order and order[0] < order[3] and order[1] < order[3] and order[2] < order[3] < order[4],
          f"AppSearch, FindRelatedProducts, InstallInitialize, RemoveExistingProducts, ProcessComponents at {order}")

    for failure in failures:
        print("FAIL", failure)
    if failures:
        return 1
    print(f"{package}: {arch}, version {version}, {len(files)} files into {program_files}\\Tavrolin, "
          f"plug-in list, Control Panel entry, shortcut and major upgrade as they should be")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
