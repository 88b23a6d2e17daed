// The name a data folder's app is known by in the session.
#include <gtest/gtest.h>

#include "instance.h"

namespace {

TEST(InstanceName, OnePerDataFolderWhateverItsLetterCase) {
    const std::string folder = "C:\\Users\\Şêx\\AppData\\Local\\Velmora";
    const std::string name = instanceName(folder);
    EXPECT_EQ(instanceName("c:\\users\\şÊX\\APPDATA\\local\\velmora"), name);
    EXPECT_NE(instanceName("C:\\Users\\Şêx\\AppData\\Local\\Temp\\Velmora"), name);
    EXPECT_NE(instanceName("D:\\Users\\Şêx\\AppData\\Local\\Velmora"), name);
    // In the session's own namespace, and nothing after it that a kernel object's name
    // may not hold.
    ASSERT_EQ(name.rfind("Local\\Velmora-", 0), 0u) << name;
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 14), std::string::npos) << name;
    EXPECT_EQ(name.size(), 14u + 16u) << name;
}

} // namespace
