#!/usr/bin/env python3
"""Checks what the shipped files carry in their resources, read from the files
themselves without running them:
  check_resources.py DIST_DIR VERSION RES_DIR
- kr220dia.exe and kr220diag.exe: the application manifest (resource 1) asks
  for the user's own rights, names Windows 7 to 11 and Common Controls 6;
- kr220dia.cpl: no manifest of a process, but manifest 123 with Common
  Controls 6, which Control Panel hosts activate for it;
- every shipped file: its version resource gives VERSION."""
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "installer"))
from peresources import RT_MANIFEST, RT_VERSION, PeFile, fixed_versions  # noqa: E402

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
COMMON_CONTROLS_6 = {
    "type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
    "publicKeyToken": "6595b64144ccf1df",
}
PROGRAMS = ["kr220dia.exe", "kr220diag.exe"]
SHIPPED = PROGRAMS + ["kr220dia.cpl", "KR220NIC.DLL", "kr220ctl.dll"]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def manifest(name, resources, number):
    """The parsed manifest resource, or None (with a failure) when absent or not XML."""
    data = resources.get((RT_MANIFEST, number))
    if data is None:
        failures.append(f"{name}: has no manifest {number}")
        return None
    check(len(data) == 1, f"{name}: manifest {number} in {len(data)} languages")
    try:
        return ET.fromstring(data[0])
    except ET.ParseError as error:
        failures.append(f"{name}: manifest {number} is not well-formed XML: {error}")
        return None


def check_common_controls_6(name, root):
    identities = [d.attrib for d in root.findall(f"{ASM_V1}dependency/{ASM_V1}dependentAssembly/{ASM_V1}assemblyIdentity")]
    matching = [i for i in identities if all(i.get(k) == v for k, v in COMMON_CONTROLS_6.items())]
    check(len(matching) == 1, f"{name}: depends on Common Controls 6 {len(matching)} times (dependencies: {identities})")
    for identity in matching:
        check(identity.get("processorArchitecture") == "*" and identity.get("language") == "*",
              f"{name}: Common Controls 6 not for any architecture and language: {identity}")


def check_program(name, root, source):
    check(root.tag == f"{ASM_V1}assembly" and root.get("manifestVersion") == "1.0",
          f"{name}: the manifest's root is {root.tag} {root.attrib}")
    levels = root.findall(f"{ASM_V3}trustInfo/{ASM_V3}security/{ASM_V3}requestedPrivileges/{ASM_V3}requestedExecutionLevel")
    check([(l.get("level"), l.get("uiAccess")) for l in levels] == [("asInvoker", "false")],
          f"{name}: requested execution levels {[l.attrib for l in levels]}, not only asInvoker")
    systems = [s.get("Id", "").lower() for s in
               root.findall(f"{COMPATIBILITY}compatibility/{COMPATIBILITY}application/{COMPATIBILITY}supportedOS")]
    check(sorted(systems) == sorted(SUPPORTED_OS),
          f"{name}: supported systems {systems}, not {list(SUPPORTED_OS.values())}")
    check_common_controls_6(name, root)
    check(ET.tostring(root) == ET.tostring(source), f"{name}: its manifest is not the one in res/app.manifest")


def main(dist, version, res):
    expected = tuple(int(n) for n in version.split(".")) + (0,)
    app_manifest = ET.parse(res / "app.manifest").getroot()
    for name in SHIPPED:
        resources = PeFile(dist / name).resources()
        versions = resources.get((RT_VERSION, 1), [])
        check(len(versions) == 1, f"{name}: has {len(versions)} version resources")
        if versions:
            file_version, product_version = fixed_versions(versions[0])
            check(file_version == expected, f"{name}: file version {file_version}, not {expected}")
            check(product_version == expected, f"{name}: product version {product_version}, not {expected}")
        manifests = sorted(n for t, n in resources if t == RT_MANIFEST)
        if name in PROGRAMS:
            check(manifests == [1], f"{name}: manifests {manifests}, not just 1")
            root = manifest(name, resources, 1)
            if root is not None:
                check_program(name, root, app_manifest)
        elif name == "kr220dia.cpl":
            check(manifests == [123], f"{name}: manifests {manifests}, not just 123")
            root = manifest(name, resources, 123)
            if root is not None:
                check_common_controls_6(name, root)
                check(root.find(f"{ASM_V3}trustInfo") is None and root.find(f"{COMPATIBILITY}compatibility") is None,
                      f"{name}: its manifest speaks for the host process")
        else:
            check(manifests == [], f"{name}: carries manifests {manifests}")
    for failure in failures:
        print("FAIL", failure)
    if failures:
        return 1
    print(f"{len(SHIPPED)} files in {dist}: version {version}; the programs' manifests and the applet's are right")
    return 0


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1]), sys.argv[2], Path(sys.argv[3])))
