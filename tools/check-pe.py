#!/usr/bin/env python3
"""Checks what the release executable promises about itself, read from its PE headers.

  check-pe.py EXE

- imports come only from the Windows system DLLs below, by name, and only the functions
  listed for each (none are delay-loaded): a function the product is not known to call
  (CryptoAPI, say, which loads cryptography DLLs at start) is refused until it is added;
- the subsystem is Windows GUI: no console window opens beside the program;
- the loader's mitigations are asked for: DYNAMIC_BASE (with relocations to do it),
  HIGH_ENTROPY_VA and NX_COMPAT;
- no section is both writable and executable;
- exactly two resources: icon group 1 and manifest 1. The group's images (RT_ICON) are
  part of it: there must be exactly its eight, each in the group's one language, and no
  other resource of any type.
Prints one line per fault and exits 1, or prints what it saw and exits 0.
"""
import re
import struct
import sys

# Every function the executable imports, per DLL: the product's own calls and those of
# the C runtime and C++ library linked into it. A new call goes into its DLL's list. The
# shell (shell32) and the common controls (comctl32) are absent on purpose: the installer,
# the uninstaller and a browser open bind them at first use (systemFunction), so that the
# app's start loads neither.
ALLOWED_IMPORTS = {
    "kernel32.dll": """
        __C_specific_handler CloseHandle CreateDirectoryW CreateFileMappingW CreateFileW
        CreateMutexW CreateProcessW CreateThread CreateToolhelp32Snapshot
        DeleteCriticalSection DeleteFileW EnterCriticalSection FindClose FindFirstFileExW
        FindFirstFileW FindNextFileW FindResourceW FormatMessageW GetCommandLineW GetCurrentProcess
        GetCurrentProcessId GetCurrentThreadId GetDriveTypeW GetEnvironmentVariableW GetFileAttributesW
        GetFileInformationByHandle GetFileInformationByHandleEx GetLastError GetLocalTime GetModuleFileNameW GetModuleHandleW
        GetProcAddress GetShortPathNameW GetStartupInfoW GetSystemDirectoryW GetSystemTimeAsFileTime
        GetTempPathW GetTickCount64 GetWindowsDirectoryW InitializeCriticalSection
        InitOnceExecuteOnce LeaveCriticalSection LoadLibraryExW LoadResource LocalFree
        LockResource lstrcmpW MapViewOfFile MoveFileExW OpenMutexW OpenProcess Process32FirstW
        Process32NextW QueryFullProcessImageNameW QueryPerformanceCounter ReadFile
        RemoveDirectoryW SetDefaultDllDirectories SetFileAttributesW SetLastError
        SetUnhandledExceptionFilter SizeofResource Sleep TerminateProcess TlsGetValue
        VirtualProtect VirtualQuery WaitForSingleObject WriteFile""",
    "user32.dll": """
        AdjustWindowRectEx AllowSetForegroundWindow BeginPaint CreateWindowExW
        DefWindowProcW DestroyWindow DispatchMessageW DrawTextW EnableWindow EndPaint
        EnumDisplayMonitors FillRect FindWindowExW GetClassNameW GetClientRect GetDC
        GetFocus GetMessageW GetMonitorInfoW GetParent GetSysColor GetSystemMetrics GetWindow
        GetWindowLongPtrW
        GetWindowPlacement GetWindowRect GetWindowTextLengthW GetWindowTextW
        GetWindowThreadProcessId IsChild IsDialogMessageW IsIconic IsWindow IsWindowEnabled
        IsWindowVisible KillTimer LoadCursorW
        LoadImageW MapWindowPoints MessageBoxW MonitorFromRect MonitorFromWindow OffsetRect
        PostMessageW PostQuitMessage RedrawWindow RegisterClassExW ReleaseDC SendMessageTimeoutW
        SendMessageW SetClassLongPtrW SetFocus SetForegroundWindow SetProcessDPIAware SetTimer
        SetWindowLongPtrW SetWindowPlacement SetWindowPos SetWindowTextW ShowWindow
        SystemParametersInfoW TranslateMessage UpdateWindow""",
    "gdi32.dll": """
        BitBlt CreateCompatibleDC CreateDIBitmap CreateFontW CreateSolidBrush DeleteDC DeleteObject
        GetCharWidth32W
        GetDeviceCaps GetTextExtentPoint32W SelectObject SetBkColor SetBkMode SetLayout
        SetTextColor""",
    "advapi32.dll": """
        GetTokenInformation OpenProcessToken RegCloseKey RegCreateKeyExW RegDeleteTreeW
        RegGetValueW RegSetValueExW""",
    "ole32.dll": "CoCreateInstance CoInitializeEx CoTaskMemAlloc CoTaskMemFree",
    "msvcrt.dll": """
        abort _amsg_exit calloc _cexit _commode _errno exit _fmode fprintf free fwrite
        _initterm __iob_func malloc memchr memcmp memcpy memmove _onexit __set_app_type
        __setusermatherr signal strcmp strlen strncmp vfprintf _wcmdln __wgetmainargs __winitenv""",
}
ALLOWED_IMPORTS = {dll: set(names.split()) for dll, names in ALLOWED_IMPORTS.items()}
# Never, even when listed above: each loads cryptography DLLs, by name through ADVAPI32's
# forwarders, and none of them is needed to start.
NEVER_IMPORTED = re.compile(r"Crypt|SystemFunction036$")
GUI_SUBSYSTEM = 2
ICON_IMAGES = 8
DYNAMIC_BASE, NX_COMPAT, HIGH_ENTROPY_VA = 0x40, 0x100, 0x20
RELOCS_STRIPPED = 0x1
MEM_EXECUTE, MEM_WRITE = 0x20000000, 0x80000000
RT_ICON, RT_GROUP_ICON, RT_MANIFEST = 3, 14, 24
DIR_IMPORT, DIR_RESOURCE, DIR_BASERELOC, DIR_DELAY_IMPORT = 1, 2, 5, 13


class Pe:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an MZ executable")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        _, nsections, _, _, _, opt_size, self.characteristics = struct.unpack_from("<HHIIIHH", data, pe + 4)
        opt = pe + 24
        if struct.unpack_from("<H", data, opt)[0] != 0x20B:
            raise ValueError("not a 64-bit (PE32+) image")
        self.subsystem, self.dll_characteristics = struct.unpack_from("<HH", data, opt + 68)
        count = struct.unpack_from("<I", data, opt + 108)[0]
        self.dirs = [struct.unpack_from("<II", data, opt + 112 + 8 * i) for i in range(count)]
        self.sections = []
        for i in range(nsections):
            s = opt + opt_size + 40 * i
            name = data[s:s + 8].rstrip(b"\0").decode("latin-1")
            vsize, va, raw_size, raw_ptr = struct.unpack_from("<IIII", data, s + 8)
            flags = struct.unpack_from("<I", data, s + 36)[0]
            self.sections.append((name, va, max(vsize, raw_size), raw_ptr, flags))

    def directory(self, index):
        return self.dirs[index] if index < len(self.dirs) else (0, 0)

    def offset(self, rva):
        for _, va, size, raw, _ in self.sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError(f"address {rva:#x} is in no section")

    def cstring(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("latin-1")

    def imports(self):
        """[(dll, [function name, or ordinal number])] in the order of the import table."""
        rva, _ = self.directory(DIR_IMPORT)
        dlls = []
        while rva:
            lookup, _, _, name, thunks = struct.unpack_from("<IIIII", self.data, self.offset(rva))
            if not name:
                break
            functions = []
            # The lookup table when there is one; else the address table, unbound on disk.
            at = lookup or thunks
            while True:
                entry = struct.unpack_from("<Q", self.data, self.offset(at))[0]
                if not entry:
                    break
                functions.append(entry & 0xFFFF if entry >> 63 else self.cstring((entry & 0x7FFFFFFF) + 2))
                at += 8
            dlls.append((self.cstring(name), functions))
            rva += 20
        return dlls

    def resource_dir(self, rva_of_dir, base):
        """Entries of one resource directory as (id or name, is_dir, target offset)."""
        at = self.offset(base + rva_of_dir)
        named, ids = struct.unpack_from("<HH", self.data, at + 12)
        out = []
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", self.data, at + 16 + 8 * i)
            key = f"name@{name & 0x7FFFFFFF:#x}" if name & 0x80000000 else name
            out.append((key, bool(target & 0x80000000), target & 0x7FFFFFFF))
        return out

    def resources(self):
        """{type: {id: [(language, data bytes)]}}"""
        base, size = self.directory(DIR_RESOURCE)
        tree = {}
        if not size:
            return tree
        for rtype, is_dir, target in self.resource_dir(0, base):
            tree[rtype] = {}
            if not is_dir:
                continue
            for rid, is_dir2, target2 in self.resource_dir(target, base):
                leaves = tree[rtype].setdefault(rid, [])
                if not is_dir2:
                    continue
                for lang, _, leaf in self.resource_dir(target2, base):
                    data_rva, data_size = struct.unpack_from("<II", self.data, self.offset(base + leaf))
                    at = self.offset(data_rva)
                    leaves.append((lang, self.data[at:at + data_size]))
        return tree


def check(pe):
    faults, seen = [], []

    dlls = pe.imports()
    for dll, functions in dlls:
        allowed = ALLOWED_IMPORTS.get(dll.lower())
        if allowed is None:
            faults.append(f"import from {dll}, which is not one of the system DLLs allowed")
            continue
        for f in functions:
            if isinstance(f, int):
                faults.append(f"imports ordinal {f} from {dll}: the product imports by name only")
            elif NEVER_IMPORTED.match(f):
                faults.append(f"imports {f} from {dll}, which loads cryptography DLLs: never allowed")
            elif f not in allowed:
                faults.append(f"imports {f} from {dll}, which the product is not known to call")
    if pe.directory(DIR_DELAY_IMPORT)[1]:
        faults.append("delay-loaded imports present")
    seen.append("imports: " + " ".join(f"{dll} ({len(functions)})" for dll, functions in dlls))

    if pe.subsystem != GUI_SUBSYSTEM:
        faults.append(f"subsystem {pe.subsystem}, not Windows GUI ({GUI_SUBSYSTEM}): a console would open with it")
    seen.append(f"subsystem {pe.subsystem} (Windows GUI)")

    flags = pe.dll_characteristics
    for bit, name in ((DYNAMIC_BASE, "DYNAMIC_BASE"), (HIGH_ENTROPY_VA, "HIGH_ENTROPY_VA"), (NX_COMPAT, "NX_COMPAT")):
        if not flags & bit:
            faults.append(f"{name} is not set (DllCharacteristics {flags:#06x})")
    if pe.characteristics & RELOCS_STRIPPED or not pe.directory(DIR_BASERELOC)[1]:
        faults.append("no base relocations: the image cannot be moved to a random address")
    seen.append(f"DllCharacteristics {flags:#06x}, relocations {pe.directory(DIR_BASERELOC)[1]} bytes")

    for name, _, _, _, sflags in pe.sections:
        if sflags & MEM_WRITE and sflags & MEM_EXECUTE:
            faults.append(f"section {name} is both writable and executable")
    seen.append("sections: " + " ".join(n for n, *_ in pe.sections))

    res = pe.resources()
    describe = lambda t: {RT_ICON: "icon image", RT_GROUP_ICON: "icon group", RT_MANIFEST: "manifest"}.get(t, f"type {t}")
    for rtype, ids in res.items():
        if rtype not in (RT_ICON, RT_GROUP_ICON, RT_MANIFEST):
            faults.append(f"extra resource: {describe(rtype)}, id {', '.join(map(str, ids)) or '(none)'}")
    for rtype in (RT_GROUP_ICON, RT_MANIFEST):
        ids = res.get(rtype, {})
        if list(ids) != [1]:
            faults.append(f"{describe(rtype)} resources {list(ids)}, expected exactly id 1")
        for rid, langs in ids.items():
            if len(langs) != 1:
                faults.append(f"{describe(rtype)} {rid} in {len(langs)} languages, expected one")
    listed = []
    group_lang, group = res.get(RT_GROUP_ICON, {}).get(1, [(None, b"")])[0]
    if len(group) >= 6:
        count = struct.unpack_from("<H", group, 4)[0]
        listed = [struct.unpack_from("<H", group, 6 + 14 * i + 12)[0] for i in range(count) if 6 + 14 * i + 14 <= len(group)]
    if len(listed) != ICON_IMAGES:
        faults.append(f"icon group 1 lists {len(listed)} images, expected {ICON_IMAGES}")
    images = res.get(RT_ICON, {})
    for rid, langs in images.items():
        if rid not in listed:
            faults.append(f"extra resource: icon image {rid}, which icon group 1 does not list")
        elif [lang for lang, _ in langs] != [group_lang]:
            faults.append(f"icon image {rid} in languages {[lang for lang, _ in langs]}, "
                          f"expected only the group's {group_lang}")
    for rid in listed:
        if rid not in images:
            faults.append(f"icon group 1 lists image {rid}, which is missing")
    seen.append(f"resources: icon group 1 in language {group_lang} with images "
                f"{' '.join(map(str, listed))}, manifest 1")
    return faults, seen


def main():
    try:
        pe = Pe(open(sys.argv[1], "rb").read())
        faults, seen = check(pe)
    except (OSError, ValueError, struct.error) as e:
        print(f"{sys.argv[1]}: unreadable: {e}")
        return 1
    for line in faults or seen:
        print(line)
    return 1 if faults else 0


sys.exit(main())
