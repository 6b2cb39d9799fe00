#!/usr/bin/env python3
"""Checks the tables of an MSI package with msitools, without installing it,
so that the 32-bit package is checked also where it cannot run:
  check_package.py PACKAGE ARCH VERSION DIST_DIR
ARCH is x86 or x64; DIST_DIR holds the files that the package must carry."""
import os
import subprocess
import sys
import tempfile
import uuid

SHIPPED = ["kr220dia.exe", "kr220dia.cpl", "kr220diag.exe", "KR220NIC.DLL", "kr220ctl.dll"]
# Product codes are name-based on this namespace (installer/CMakeLists.txt).
PRODUCT_CODE_NAMESPACE = uuid.UUID("407796F1-75CA-4BC9-830B-DCAF3699EE64")
HKLM = "2"
COMPONENT_64BIT = 256
LOCATOR_RAW, LOCATOR_64BIT = 2, 16
UPGRADE_ONLY_DETECT, UPGRADE_MIN_INCLUSIVE = 2, 256

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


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


def sequence_of(rows, action):
    found = [int(r["Sequence"]) for r in rows if r["Action"] == action]
    return found[0] if found else None


def main(package, arch, version, dist):
    x64 = arch == "x64"
    properties = {r["Property"]: r["Value"] for r in table(package, "Property")}
    check(properties.get("ProductVersion") == version, f"ProductVersion {properties.get('ProductVersion')}, not {version}")
    check(properties.get("Manufacturer") == "Vexo Networks Inc.", f"Manufacturer {properties.get('Manufacturer')}")
    check(properties.get("ProductName", "").startswith("Tavrolin Information and Diagnostics"),
          f"ProductName {properties.get('ProductName')}")
    check(properties.get("ALLUSERS") == "1", "not installed per machine (ALLUSERS)")
    product_code = "{%s}" % str(uuid.uuid5(PRODUCT_CODE_NAMESPACE, f"kr220dia {version} {arch}")).upper()
    check(properties.get("ProductCode") == product_code,
          f"product code {properties.get('ProductCode')}, not the one of {version} {arch}, {product_code}")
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

    # Registry: the plug-in list from the search, the switch of the tests past
    # the adapter, and the Control Panel entry; nothing else.
    registry = {(r["Root"], r["Key"], r["Name"]): r["Value"] for r in table(package, "Registry")}
    expected = {
        (HKLM, "SOFTWARE\\kr220dia", "nicdlls"): "[NICDLLS]",
        (HKLM, "SOFTWARE\\kr220dia", "NetworkTests"): "[NETWORKTESTSVALUE]",
        (HKLM, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cpls", "kr220dia"): "[#kr220dia.cpl]",
    }
    check(registry == expected, f"registry values {registry}, not {expected}")
    check(properties.get("NICDLLS") == "KR220NIC.DLL", f"default plug-in list {properties.get('NICDLLS')}")
    searches = {r["Property"]: r["Signature_"] for r in table(package, "AppSearch")}
    locators = {r["Signature_"]: r for r in table(package, "RegLocator")}
    locator = locators.get(searches.get("NICDLLS"), {})
    check((locator.get("Root"), locator.get("Key"), locator.get("Name")) == (HKLM, "SOFTWARE\\kr220dia", "nicdlls"),
          f"NICDLLS is not searched in the installed value: {locator}")
    check(locator.get("Type") == str(LOCATOR_RAW | (LOCATOR_64BIT if x64 else 0)),
          f"NICDLLS search type {locator.get('Type')}")
    # The switch: on ("#1", a REG_DWORD) unless the registry or NETWORKTESTS says otherwise.
    check(properties.get("NETWORKTESTSVALUE") == "#1", f"default switch {properties.get('NETWORKTESTSVALUE')}")
    locator = locators.get(searches.get("NETWORKTESTSVALUE"), {})
    check((locator.get("Root"), locator.get("Key"), locator.get("Name")) == (HKLM, "SOFTWARE\\kr220dia", "NetworkTests"),
          f"NETWORKTESTSVALUE is not searched in the installed value: {locator}")
    actions = {r["Action"]: r for r in table(package, "CustomAction")}
    check(actions.get("NetworkTestsFromCommandLine", {}).get("Target") == "#[NETWORKTESTS]",
          f"NETWORKTESTS is not taken from the command line: {actions}")

    # The Start menu shortcut to the program.
    shortcuts = table(package, "Shortcut")
    check([(s["Directory_"], s["Target"], s["Component_"]) for s in shortcuts] ==
          [("ProgramMenuFolder", "[#kr220dia.exe]", files.get("kr220dia.exe", {}).get("Component_"))],
          f"shortcuts {shortcuts}")

    # Major upgrade: lower versions are found and removed before anything is
    # installed, after the plug-in list was read; a higher one stops the install.
    upgrades = table(package, "Upgrade")
    lower = [u for u in upgrades if u["VersionMax"] == version and not int(u["Attributes"]) & UPGRADE_ONLY_DETECT]
    check(len(lower) == 1 and lower[0]["ActionProperty"] in properties.get("SecureCustomProperties", "").split(";"),
          f"no removal of lower versions in {upgrades}")
    higher = [u for u in upgrades if u["VersionMin"] == version and int(u["Attributes"]) & UPGRADE_ONLY_DETECT]
    conditions = [c["Condition"] for c in table(package, "LaunchCondition")]
    check(len(higher) == 1 and f"NOT {higher[0]['ActionProperty']}" in conditions,
          f"a higher version does not stop the install: {upgrades} {conditions}")
    sequence = table(package, "InstallExecuteSequence")
    order = [sequence_of(sequence, a) for a in
             ("AppSearch", "FindRelatedProducts", "InstallValidate", "RemoveExistingProducts", "InstallInitialize")]
    check(None not in order and order[0] < order[3] and order[1] < order[3] and order[2] < order[3] < order[4],
          f"AppSearch, FindRelatedProducts, InstallValidate, RemoveExistingProducts, InstallInitialize at {order}")

    for failure in failures:
        print("FAIL", failure)
    if failures:
        return 1
    print(f"{package}: {arch}, version {version}, {len(files)} files into {program_files}\\Tavrolin, "
          f"plug-in list, Control Panel entry, shortcut and major upgrade as they should be")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
