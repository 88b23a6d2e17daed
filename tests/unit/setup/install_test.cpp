// The access list that a folder made by the installation gets, and the executables an
// upgrade left aside in it.
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>

#include "driver.h"
#include "install.h"
#include "paths.h"
#include "win.h"

namespace {

TEST(InstallFolderAccess, OnlyUserSystemAndAdministratorsNothingInherited) {
    const std::string user = "S-1-5-21-1-2-3-1000";
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u16(protectedFolderSddl(user)), SDDL_REVISION_1,
                                                                     &sd, nullptr));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(sd, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << "the parent's entries would be inherited";
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(sd, &present, &acl, &defaulted));
    ASSERT_TRUE(present && acl);

    const char* wantSids[] = {"S-1-5-18", "S-1-5-32-544", user.c_str()};
    ASSERT_EQ(acl->AceCount, 3);
    for (DWORD i = 0; i < acl->AceCount; i++) {
        void* ace = nullptr;
        ASSERT_TRUE(GetAce(acl, i, &ace));
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE) << i;
        EXPECT_EQ(allowed->Header.AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE) << i;
        EXPECT_EQ(allowed->Mask, FILE_ALL_ACCESS) << i;
        wchar_t* sid = nullptr;
        ASSERT_TRUE(ConvertSidToStringSidW(&allowed->SidStart, &sid));
        EXPECT_EQ(wstr(sid), wantSids[i]) << i;
        LocalFree(sid);
    }
    LocalFree(sd);
}

// Only files of the aside form go: never the executable, a file the user kept or a
// folder. (A link to a file, which Wine shows as a plain file, is left to Windows.)
TEST(AsideFiles, OnlyRegularFilesOfTheAsideFormAreFoundAndDeleted) {
    const std::string top = joinPath(tempDir(), "velmora aside " + std::to_string(GetCurrentProcessId()));
    const std::string dir = joinPath(top, "Velmora");
    ASSERT_TRUE(makeDirs(dir));
    // In the order a sort gives.
    const std::vector<std::string> aside = {joinPath(dir, "VELMORA.EXE.OLD.5-6"),
                                            joinPath(dir, "Velmora.exe.old.12-34")};
    const std::vector<std::string> kept = {joinPath(dir, "Velmora.exe"), joinPath(dir, "Velmora.exe.old"),
                                           joinPath(dir, "Velmora.exe.old.12-34.txt"), joinPath(dir, "Velmora.exe.new")};
    for (const std::string& f : aside) ASSERT_TRUE(writeFile(f, "old"));
    for (const std::string& f : kept) ASSERT_TRUE(writeFile(f, "keep"));
    ASSERT_TRUE(makeDirs(joinPath(dir, "Velmora.exe.old.7-8")));

    std::vector<std::string> found = asideFiles(dir);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, aside);
    deleteAsideFiles(dir);
    for (const std::string& f : aside) EXPECT_FALSE(isFile(f)) << f;
    for (const std::string& f : kept) EXPECT_EQ(readFile(f), "keep") << f;
    EXPECT_TRUE(drv::isDir(drv::widen(joinPath(dir, "Velmora.exe.old.7-8"))));
    EXPECT_TRUE(asideFiles(joinPath(top, "missing")).empty());
    deleteTree(top);
}

} // namespace
