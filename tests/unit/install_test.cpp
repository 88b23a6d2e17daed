// The access list that a folder made by the installation gets.
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "install.h"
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

} // namespace
