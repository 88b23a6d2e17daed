// Windows paths and the installation's folder rules. No Windows header here, so that this
// unit also builds natively (sanitizers, fuzzing) and its rules can be tested without Wine.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Windows paths: backslash separators, doubled separators and "." and ".." resolved,
// empty parts skipped. ".." never climbs past a root: "X:\", "X:", "\", a share
// "\\server\share" or a device "\\?\C:". A drive counts only as the first
// element, so a relative path stays relative. Cleaning twice changes nothing more.
std::string cleanPath(std::string_view p);
std::string joinPath(std::string_view a, std::string_view b);
// The last element, trailing separators ignored.
std::string_view baseName(std::string_view p);
std::string_view dirName(std::string_view p);
// Absolute as Windows paths go: "X:\" or "X:/" at the start, or two leading separators.
bool isAbsolutePath(std::string_view p);

// A device path, "\\?\..." or "\\.\..." (backslashes, as cleaning spells them): the
// system takes it as it stands, without its usual name checks.
bool isDevicePath(std::string_view p);
// A name Windows keeps for a device, in any letter case and with any extension: CON,
// NUL, COM1, LPT¹ and the like. Such a folder can be made but not removed by ordinary
// means.
bool isReservedName(std::string_view element);
// True when one path equals the other or lies inside it (cleaned, letter case folded).
// An empty path overlaps nothing.
bool pathsOverlap(std::string_view a, std::string_view b);
// The folders from the root down to the path itself, cleaned: "C:\a\b" gives "C:\",
// "C:\a" and "C:\a\b"; a share's chain starts at "\\server\share". Empty for an empty
// or relative path.
std::vector<std::string> folderChain(std::string_view p);
// A file's identity on disk: its volume's serial number and its 128-bit id on that
// volume, in halves. Where the file system gives no such id, the older 32-bit serial and
// 64-bit index stand in their places. An id of all zeros (some network servers give
// it) says nothing.
struct FileKey {
    uint64_t volume = 0;
    uint64_t high = 0, low = 0;
};
// The same file: the same volume and the same id, all 128 bits of it, when that id is
// known. Two unknown ids are never the same file.
bool sameFileKey(const FileKey& a, const FileKey& b);
// Whether two folders overlap on disk, however each path spells them (links,
// junctions, short names). keysA holds the identity of each folder of chainA
// (folderChain), nothing where it does not exist; keysB likewise. They overlap when
// one chain's nearest existing folder is a folder of the other chain and the names
// below the two, case folded, are one a prefix of the other. Siblings below a shared
// folder do not overlap.
bool chainsOverlap(const std::vector<std::string>& chainA, const std::vector<std::optional<FileKey>>& keysA,
                   const std::vector<std::string>& chainB, const std::vector<std::optional<FileKey>>& keysB);

// The installation folder for a chosen path: the path as it is when its last element
// already is "Velmora" in any letter case (trailing separators allowed), otherwise the
// path joined with "Velmora".
std::string productFolder(std::string_view path);
// The suffix that makes a temporary name beside a file unique: ".<process>-<tick>".
std::string uniqueSuffixOf(uint32_t process, uint64_t tick);
// The folder that the wizard's folder box text asks for: trimmed, then the product
// folder rule, cleaned. Nothing when the trimmed text is empty or not an absolute path,
// when it is a "\\?\" or "\\.\" path, when an element is a device name or ends in a
// dot or a blank, or when the longest name the installer writes there would pass the
// classic path limit.
std::optional<std::string> installFolder(std::string_view typed);
// A name the installation gives a running executable that it moves aside to put a new
// one in its place: "Velmora.exe.old" in any letter case, then "." digits "-" digits.
bool isAsideName(std::string_view name);
// A file of the installation's own naming that only an interrupted install leaves: the
// new executable ("Velmora.exe.new", or one of its temporary names), a temporary icon
// or marker ("Velmora.ico." / "velmora.dat." digits "-" digits), or a set-aside executable.
bool isLeftoverName(std::string_view name);
// The proposed folder: Programs\Velmora under LOCALAPPDATA, or under
// USERPROFILE\AppData\Local when LOCALAPPDATA is empty.
std::string defaultDirFrom(std::string_view localAppData, std::string_view userProfile);
// The version a runtime library's path names: the folder two above its own, where the
// runtime installs it, as in ...\Application\120.0.2210.91\EBWebView\x64\ and the
// library's name. Empty when that folder is not named as a version: digits in groups
// separated by dots.
std::string runtimeVersionOf(std::string_view libraryPath);
