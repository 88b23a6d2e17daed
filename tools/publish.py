#!/usr/bin/env python3
"""Writes what a release publishes, into BUILD/publish (made anew, or left as it was when
anything is refused):
  publish.py BUILD URL [FILE]           the three winget manifests for FILE at URL
  publish.py BUILD URL KEY.pem [FILE]   and update.txt, the update manifest signed with KEY.pem
KEY.pem is told from FILE by its name ending in .pem or by its content, a PEM block; it is an
EC P-256 private key, used through openssl. FILE is BUILD/Velmora.exe unless given. The
settings come from BUILD/CMakeCache.txt, as the build was configured."""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

PACKAGE = "Velmora.Velmora"
MANIFEST_VERSION = "1.12.0"
SHORT_DESCRIPTION = "Velmora gives a web service a place on the Windows desktop."
# What the installer answers on a silent command line (winget's names for them).
RETURN_CODES = [(87, "invalidParameter"), (112, "diskFull"), (1618, "installInProgress")]
MAX_UPDATE_SIZE = 64 << 20
MAX_LINE = 512  # bytes of an update manifest's line, its line feed left out
# An address winget fetches, and the update manifest's, but for the test loopback below.
PATH = r"(:[0-9]{1,5})?([/?#][\x21-\x7e]*)?"
HTTPS_URL = re.compile(r"https://([A-Za-z0-9-]+(\.[A-Za-z0-9-]+)*|\[[0-9A-Fa-f:.]+\])" + PATH)
LOOPBACK_URL = re.compile(r"http://(127\.0\.0\.1|\[::1\]|localhost)" + PATH)


def fail(message):
    print(f"publish: {message}", file=sys.stderr)
    sys.exit(1)


def cacheSettings(build):
    path = os.path.join(build, "CMakeCache.txt")
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError:
        fail(f"no build at {build} (no CMakeCache.txt): run ./velmora build first")
    settings = {}
    for line in lines:
        m = re.match(r"(VELMORA_[A-Z_]+):[A-Z]+=(.*)$", line)
        if m:
            settings[m.group(1)] = m.group(2)
    for name in ("VELMORA_VERSION", "VELMORA_HOME_URL", "VELMORA_SITE_URL", "VELMORA_LICENSE"):
        if not settings.get(name):
            fail(f"{path} has no {name}: run ./velmora build first")
    if not re.fullmatch(r"https?://[\x21-\x7e]+", settings["VELMORA_SITE_URL"]):
        fail(f"VELMORA_SITE_URL must be a web address for the package's page; got '{settings['VELMORA_SITE_URL']}'")
    return settings


def isKey(path):
    if path.lower().endswith(".pem"):
        return True
    try:
        with open(path, "rb") as f:
            return b"-----BEGIN " in f.read(4096)
    except OSError:
        return False


def openssl(*args, data=None):
    """openssl's output, or None when it fails (its message kept for the caller)."""
    run = subprocess.run(["openssl", *args], input=data, capture_output=True)
    openssl.error = run.stderr.decode(errors="replace").strip()
    return run.stdout if run.returncode == 0 else None


def privateKey(key):
    """KEY.pem's private key as unencrypted PEM, held in memory only: openssl asks at the
    terminal for the passphrase of an encrypted key, once."""
    run = subprocess.run(["openssl", "pkey", "-in", key], stdout=subprocess.PIPE)
    if run.returncode != 0 or not run.stdout:
        fail(f"{key} is not a private key that openssl reads")
    return run.stdout


def publicKeyOf(private, key):
    """The public key of an EC P-256 private key, as DER; refuses any other key."""
    text = openssl("pkey", "-noout", "-text_pub", data=private)
    if text is None or not re.search(rb"^ASN1 OID: prime256v1$", text, re.M):
        fail(f"{key} is not an EC P-256 (prime256v1) key; make one with "
             "openssl ecparam -name prime256v1 -genkey -noout -out KEY.pem")
    return openssl("pkey", "-pubout", "-outform", "DER", data=private)


def buildKeys(settings):
    """The public keys the build trusts (VELMORA_UPDATE_KEY), as DER; None when unknown."""
    path = settings.get("VELMORA_UPDATE_KEY", "")
    try:
        with open(path, encoding="ascii") as f:
            blocks = re.findall(r"-----BEGIN PUBLIC KEY-----.*?-----END PUBLIC KEY-----", f.read(), re.S)
    except (OSError, UnicodeDecodeError):
        return None
    keys = [openssl("pkey", "-pubin", "-outform", "DER", data=b.encode()) for b in blocks]
    return [k for k in keys if k]


def rawSignature(der):
    """An ECDSA signature as DER (SEQUENCE of INTEGER r, INTEGER s) as r then s, 32 bytes each."""
    def item(data, at, tag):
        if at + 2 > len(data) or data[at] != tag or data[at + 1] >= 0x80:
            fail("openssl gave a signature that is not the DER of two numbers")
        end = at + 2 + data[at + 1]
        if end > len(data):
            fail("openssl gave a truncated signature")
        return data[at + 2:end], end

    body, end = item(der, 0, 0x30)
    if end != len(der):
        fail("openssl gave a signature with bytes after it")
    r, at = item(body, 0, 0x02)
    s, at = item(body, at, 0x02)
    if at != len(body):
        fail("openssl gave a signature with more than two numbers")
    out = b""
    for n in (r, s):
        n = n.lstrip(b"\0")  # DER's sign byte, or nothing to pad
        if len(n) > 32:
            fail("openssl gave a signature number over 32 bytes: not a P-256 signature")
        out += n.rjust(32, b"\0")
    return out.hex()


def updateManifest(settings, url, size, sha256, private, work):
    body = "".join(f"{k} {v}\n" for k, v in [
        ("velmora-update", "1"), ("version", settings["VELMORA_VERSION"]),
        ("home", settings["VELMORA_HOME_URL"]), ("url", url), ("size", size), ("sha256", sha256)])
    for line in body.splitlines():
        if len(line.encode()) > MAX_LINE:
            fail(f"the update manifest's line '{line[:40]}…' is over {MAX_LINE} bytes")
    # The key goes through a pipe, never to a file.
    with open(os.path.join(work, "signed-part"), "wb") as f:
        f.write(body.encode())
    der = openssl("dgst", "-sha256", "-sign", "/dev/stdin", f.name, data=private)
    os.remove(f.name)
    if der is None:
        fail(f"signing failed: {openssl.error}")
    return (body + f"signature {rawSignature(der)}\n").encode()


def scalar(value):
    """A YAML scalar that reads back as the same string (a version such as 1.10 must not
    become a number): plain where that is safe, else single-quoted."""
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    plain = re.fullmatch(r"[A-Za-z][A-Za-z0-9._-]*( [A-Za-z0-9._-]+)*", value)
    if plain and value.lower() not in ("y", "n", "yes", "no", "on", "off", "true", "false", "null"):
        return value
    return "'" + value.replace("'", "''") + "'"


def yaml(manifest):
    """Mappings, lists of scalars and lists of mappings, as winget's own manifests are laid out."""
    out = []
    for key, value in manifest:
        if isinstance(value, list):
            out.append(f"{key}:")
            for item in value:
                if isinstance(item, list):
                    out += [("- " if i == 0 else "  ") + f"{k}: {scalar(v)}" for i, (k, v) in enumerate(item)]
                else:
                    out.append(f"- {scalar(item)}")
        elif isinstance(value, dict):
            out.append(f"{key}:")
            out += [f"  {k}: {scalar(v)}" for k, v in value.items()]
        else:
            out.append(f"{key}: {scalar(value)}")
    return "\n".join(out) + "\n"


def wingetManifests(settings, url, sha256):
    version = settings["VELMORA_VERSION"]
    head = [("PackageIdentifier", PACKAGE), ("PackageVersion", version)]
    tail = [("ManifestVersion", MANIFEST_VERSION)]
    installer = head + [
        ("InstallerType", "exe"),
        ("Scope", "user"),
        ("InstallModes", ["interactive", "silent", "silentWithProgress"]),
        ("InstallerSwitches", {"Silent": "--silent", "SilentWithProgress": "--silent",
                               "InstallLocation": '--dir="<INSTALLPATH>"', "Log": '--log="<LOGPATH>"'}),
        ("ExpectedReturnCodes", [[("InstallerReturnCode", c), ("ReturnResponse", r)] for c, r in RETURN_CODES]),
        ("UpgradeBehavior", "install"),
    ]
    # A build that updates itself is left to its own updater by a package manager's upgrade-all.
    if settings.get("VELMORA_UPDATE_URL"):
        installer.append(("RequireExplicitUpgrade", True))
    installer += [
        ("ProductCode", "Velmora"),  # the uninstall entry's key
        ("AppsAndFeaturesEntries", [[("DisplayName", "Velmora"), ("Publisher", "Velmora"),
                                     ("DisplayVersion", version)]]),
        ("Installers", [[("Architecture", "x64"), ("InstallerUrl", url), ("InstallerSha256", sha256.upper())]]),
        ("ManifestType", "installer"),
    ]
    locale = head + [
        ("PackageLocale", "en-US"),
        ("Publisher", "Velmora"),
        ("PackageName", "Velmora"),
        ("PackageUrl", settings["VELMORA_SITE_URL"]),
        ("License", settings["VELMORA_LICENSE"]),
        ("ShortDescription", SHORT_DESCRIPTION),
        ("ManifestType", "defaultLocale"),
    ]
    versionFile = head + [("DefaultLocale", "en-US"), ("ManifestType", "version")]
    files = {}
    for name, manifest, kind in [(f"{PACKAGE}.yaml", versionFile, "version"),
                                 (f"{PACKAGE}.locale.en-US.yaml", locale, "defaultLocale"),
                                 (f"{PACKAGE}.installer.yaml", installer, "installer")]:
        schema = f"https://aka.ms/winget-manifest.{kind.lower()}.{MANIFEST_VERSION}.schema.json"
        files[name] = (f"# Written by ./velmora publish\n# yaml-language-server: $schema={schema}\n"
                       + yaml(manifest + tail)).encode()
    return files


def main(argv):
    if len(argv) < 2 or len(argv) > 4:
        print("usage: publish.py BUILD URL [FILE] | publish.py BUILD URL KEY.pem [FILE]", file=sys.stderr)
        sys.exit(2)
    build, url, rest = argv[0], argv[1], argv[2:]
    key = None
    if len(rest) == 2 or (rest and isKey(rest[0])):
        key = rest.pop(0)
    file = rest[0] if rest else os.path.join(build, "Velmora.exe")
    settings = cacheSettings(build)

    winget = HTTPS_URL.fullmatch(url) is not None
    if not winget and not (key and LOOPBACK_URL.fullmatch(url)):
        fail(f"URL must be an https address (printable ASCII, no spaces), such as "
             f"https://velmora.example/download/Velmora.exe; got '{url}'"
             + ("" if key else " (http to 127.0.0.1, [::1] or localhost only with a key, for update.txt)"))
    if key and not os.path.isfile(key):
        fail(f"no key at {key}")
    if not os.path.isfile(file):
        fail(f"no file to publish at {file}")
    size = os.path.getsize(file)
    if key and size > MAX_UPDATE_SIZE:
        fail(f"{file} is {size} bytes; an update may be at most {MAX_UPDATE_SIZE} (64 MiB)")
    with open(file, "rb") as f:
        sha256 = hashlib.file_digest(f, "sha256").hexdigest()

    # Made beside the old folder and swapped in, so that no earlier file (an update.txt of
    # another release) stays and a failure leaves the earlier folder whole.
    out = os.path.join(build, "publish")
    work = tempfile.mkdtemp(prefix=".publish.", dir=build)
    try:
        files = wingetManifests(settings, url, sha256) if winget else {}
        if key:
            private = privateKey(key)
            public = publicKeyOf(private, key)
            trusted = buildKeys(settings)
            if trusted is not None and public not in trusted:
                print(f"publish: note: {key} is not one of the build's keys ({settings['VELMORA_UPDATE_KEY']}): "
                      "installations of this build will not take manifests signed with it", file=sys.stderr)
            files["update.txt"] = updateManifest(settings, url, size, sha256, private, work)
        for name, data in files.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        os.chmod(work, 0o755)
        shutil.rmtree(out, ignore_errors=True)
        os.rename(work, out)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for name in files:
        print(f"wrote {os.path.join(out, name)}")
    if not winget:
        print("publish: no winget manifests: winget takes https addresses only", file=sys.stderr)
    print(f"for {file} ({size} bytes, SHA-256 {sha256})")


if __name__ == "__main__":
    main(sys.argv[1:])
