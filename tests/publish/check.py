#!/usr/bin/env python3
"""Checks what ./velmora publish wrote, for tests/publish/check.sh:
  check.py winget PUBLISH SCHEMAS FILE URL VERSION LICENSE SITE EXPLICIT
      the three manifests validate against winget's schemas, and carry the fields the
      installer's command line and exit codes promise (EXPLICIT: 1 when the build updates itself)
  check.py update MANIFEST FILE VERSION HOME URL
      the update manifest's exact layout, size and SHA-256; prints its signature's r and s in hex
Each fault found is printed; the exit status is 1 when there was one."""
import hashlib
import json
import os
import re
import sys

import jsonschema
import yaml

PACKAGE = "Velmora.Velmora"
faults = []


def expect(ok, what):
    if not ok:
        faults.append(what)


def winget(publish, schemas, file, url, version, license, site, explicit):
    names = {f"{PACKAGE}.yaml": "version", f"{PACKAGE}.locale.en-US.yaml": "defaultLocale",
             f"{PACKAGE}.installer.yaml": "installer"}
    expect(sorted(os.listdir(publish)) == sorted(names), f"publish/ holds {sorted(os.listdir(publish))}")
    m = {}
    for name, kind in names.items():
        path = os.path.join(publish, name)
        if not os.path.exists(path):
            faults.append(f"no {name}")
            continue
        raw = open(path, "rb").read()
        expect(b"\r" not in raw and raw.endswith(b"\n"), f"{name}: not LF-ended lines")
        m[kind] = yaml.safe_load(raw.decode("utf-8"))
        with open(os.path.join(schemas, f"manifest.{kind}.1.12.0.json"), encoding="utf-8") as f:
            schema = json.load(f)
        for error in jsonschema.Draft7Validator(schema).iter_errors(m[kind]):
            faults.append(f"{name}: {'/'.join(map(str, error.absolute_path))}: {error.message}")
    if len(m) != 3:
        return

    required = {"version": ["PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType", "ManifestVersion"],
                "defaultLocale": ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PackageName",
                                  "License", "ShortDescription", "ManifestType", "ManifestVersion"],
                "installer": ["PackageIdentifier", "PackageVersion", "Installers", "ManifestType", "ManifestVersion"]}
    for kind, keys in required.items():
        for key in keys:
            expect(key in m[kind], f"{kind}: no {key}")
        expect(m[kind].get("PackageIdentifier") == PACKAGE, f"{kind}: identifier {m[kind].get('PackageIdentifier')!r}")
        # A number here would mean a version such as 1.10 read back as 1.1.
        expect(m[kind].get("PackageVersion") == version, f"{kind}: version {m[kind].get('PackageVersion')!r}")
        expect(m[kind].get("ManifestType") == kind, f"{kind}: ManifestType {m[kind].get('ManifestType')!r}")
        expect(m[kind].get("ManifestVersion") == "1.12.0", f"{kind}: ManifestVersion {m[kind].get('ManifestVersion')!r}")
    expect(m["version"].get("DefaultLocale") == "en-US", "version: DefaultLocale is not en-US")

    locale = m["defaultLocale"]
    for key, want in [("PackageLocale", "en-US"), ("Publisher", "Velmora"), ("PackageName", "Velmora"),
                      ("PackageUrl", site), ("License", license)]:
        expect(locale.get(key) == want, f"defaultLocale: {key} {locale.get(key)!r}, not {want!r}")
    short = locale.get("ShortDescription", "")
    expect(isinstance(short, str) and re.fullmatch(r"[A-Z][^.]*\.", short) is not None,
           f"defaultLocale: ShortDescription {short!r} is not one sentence")

    inst = m["installer"]
    for key, want in [("InstallerType", "exe"), ("Scope", "user"), ("UpgradeBehavior", "install"),
                      ("ProductCode", "Velmora"),
                      ("InstallModes", ["interactive", "silent", "silentWithProgress"]),
                      ("InstallerSwitches", {"Silent": "--silent", "SilentWithProgress": "--silent",
                                             "InstallLocation": '--dir="<INSTALLPATH>"', "Log": '--log="<LOGPATH>"'}),
                      ("ExpectedReturnCodes", [{"InstallerReturnCode": 87, "ReturnResponse": "invalidParameter"},
                                               {"InstallerReturnCode": 112, "ReturnResponse": "diskFull"},
                                               {"InstallerReturnCode": 1618, "ReturnResponse": "installInProgress"}]),
                      ("AppsAndFeaturesEntries", [{"DisplayName": "Velmora", "Publisher": "Velmora",
                                                   "DisplayVersion": version}])]:
        expect(inst.get(key) == want, f"installer: {key} {inst.get(key)!r}, not {want!r}")
    if explicit == "1":
        expect(inst.get("RequireExplicitUpgrade") is True, "installer: a self-updating build without RequireExplicitUpgrade")
    else:
        expect("RequireExplicitUpgrade" not in inst, "installer: RequireExplicitUpgrade in a build that does not update itself")
    installers = inst.get("Installers") or [{}]
    expect(len(installers) == 1, f"installer: {len(installers)} installers")
    one = installers[0]
    sha = hashlib.sha256(open(file, "rb").read()).hexdigest()
    expect(one.get("Architecture") == "x64", f"installer: Architecture {one.get('Architecture')!r}")
    expect(one.get("InstallerUrl") == url and url.startswith("https://"), f"installer: InstallerUrl {one.get('InstallerUrl')!r}")
    expect(str(one.get("InstallerSha256", "")).lower() == sha, f"installer: InstallerSha256 is not {file}'s {sha}")


def update(manifest, file, version, home, url):
    raw = open(manifest, "rb").read()
    data = open(file, "rb").read()
    expect(len(raw) <= 4096, f"{len(raw)} bytes")
    expect(b"\r" not in raw and b"\0" not in raw and raw.endswith(b"\n"), "not lines that each end in a line feed")
    lines = raw.decode("utf-8").split("\n")[:-1]
    expect(all(len(line.encode()) <= 512 for line in lines), "a line over 512 bytes")
    want = ["velmora-update 1", f"version {version}", f"home {home}", f"url {url}", f"size {len(data)}",
            f"sha256 {hashlib.sha256(data).hexdigest()}"]
    expect(lines[:6] == want, f"lines {lines[:6]}, not {want}")
    last = lines[6] if len(lines) == 7 else ""
    expect(len(lines) == 7, f"{len(lines)} lines")
    signature = re.fullmatch(r"signature ([0-9a-f]{64})([0-9a-f]{64})", last)
    expect(signature is not None, f"last line {last!r}")
    if signature:
        print(signature.group(1), signature.group(2))


if __name__ == "__main__":
    {"winget": winget, "update": update}[sys.argv[1]](*sys.argv[2:])
    for fault in faults:
        print(fault, file=sys.stderr)
    sys.exit(1 if faults else 0)
