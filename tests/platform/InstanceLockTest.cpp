#include "platform/InstanceLock.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string MakeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-lock-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// Runs TryAcquireAt in a child process, reports its answer through a pipe and then waits
// until it is killed. Returns the child's pid and its answer.
std::pair<pid_t, bool> AcquireInChild(const std::string& path) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return {-1, false};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const char answer = InstanceLock::TryAcquireAt(path) ? '1' : '0';
        (void)!::write(fds[1], &answer, 1);
        for (;;) {
            ::pause();
        }
    }
    ::close(fds[1]);
    char answer = '?';
    (void)!::read(fds[0], &answer, 1);
    ::close(fds[0]);
    return {child, answer == '1'};
}

void Kill(pid_t child) {
    ::kill(child, SIGKILL);
    int status;
    ::waitpid(child, &status, 0);
}

} // namespace

TEST(InstanceLock, DefaultPathIsPerUser) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    const std::string folder = MakeTempFolder();
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    EXPECT_EQ(InstanceLock::DefaultPath(), folder + "/KESTRIX_YY_XX_SS_UU_MM");
    ::setenv("XDG_RUNTIME_DIR", (folder + "/missing").c_str(), 1);
    EXPECT_EQ(InstanceLock::DefaultPath(), "/tmp/KESTRIX_YY_XX_SS_UU_MM-" + std::to_string(::getuid()));
    if (old) {
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    std::filesystem::remove_all(folder);
}

TEST(InstanceLock, OnlyTheFirstProcessHoldsItUntilItDies) {
    const std::string folder = MakeTempFolder();
    const std::string path = folder + "/KESTRIX_YY_XX_SS_UU_MM";

    const auto [first, firstAcquired] = AcquireInChild(path);
    ASSERT_GT(first, 0);
    EXPECT_TRUE(firstAcquired);
    const auto [second, secondAcquired] = AcquireInChild(path);
    EXPECT_FALSE(secondAcquired);
    Kill(second);

    // A crash of the first lets the next start become the first.
    Kill(first);
    const auto [third, thirdAcquired] = AcquireInChild(path);
    EXPECT_TRUE(thirdAcquired);
    Kill(third);

    // In this process: the lock holds for the rest of it and asking again is harmless.
    EXPECT_TRUE(InstanceLock::TryAcquireAt(path));
    EXPECT_TRUE(InstanceLock::TryAcquireAt(path));
    const auto [fourth, fourthAcquired] = AcquireInChild(path + "-not-the-same");
    EXPECT_TRUE(fourthAcquired);
    Kill(fourth);
    std::filesystem::remove_all(folder);
}

TEST(InstanceLock, ALockThatCannotBeMadeLetsTheProgramRun) {
    EXPECT_TRUE(InstanceLock::TryAcquireAt("/nonexistent-folder/KESTRIX_YY_XX_SS_UU_MM"));
}
