// The file helpers against real folders: a tree removed however deep it goes.
#include <gtest/gtest.h>

#include <windows.h>
#include <malloc.h>

#include "driver.h"
#include "paths.h"
#include "win.h"

using namespace drv;

namespace {

// How much stack the walk below may use: a recursive walk takes about 900 bytes a
// level, so the chain below would need twice as much.
constexpr size_t stackLeft = 128 * 1024;
constexpr int chainDepth = 250;

DWORD WINAPI deleteWithLittleStack(void* path) {
    // Wine gives every thread at least 1 MiB: use up all of it but stackLeft first.
    char here = 0;
    MEMORY_BASIC_INFORMATION stack{};
    VirtualQuery(&here, &stack, sizeof stack);
    size_t used = size_t(&here - static_cast<char*>(stack.AllocationBase)) - stackLeft;
    volatile char* pad = static_cast<char*>(alloca(used));
    pad[0] = 1;
    deleteTree(*static_cast<std::string*>(path));
    return pad[0];
}

TEST(DeleteTree, AChainOfFoldersCostsNoStackPerLevel) {
    const std::string top = joinPath(tempDir(), "velmora deep " + std::to_string(GetCurrentProcessId()));
    ASSERT_TRUE(makeDirs(top));
    ASSERT_TRUE(writeFile(joinPath(top, "f.txt"), "x"));
    ASSERT_TRUE(hostChain(widen(top), L"a", chainDepth));
    std::string path = top;
    HANDLE t = CreateThread(nullptr, 0, deleteWithLittleStack, &path, 0, nullptr);
    ASSERT_TRUE(t);
    ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    CloseHandle(t);
    EXPECT_EQ(code, 1u);
    EXPECT_FALSE(exists(L"\\\\?\\" + widen(top))) << describeFolder(widen(top));
}

} // namespace
