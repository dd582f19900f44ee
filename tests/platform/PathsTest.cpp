/*
 * Checks the path helpers against the environment. GetInstancePath is the executable's folder with
 * a trailing slash. GetLocalAppDataFolder follows an absolute XDG_DATA_HOME, then HOME, then the
 * password database. PathFileExists and CreateDirectory are tried on files, links and nested
 * folders. ScopedEnv puts each changed variable back when its block ends.
 */
#include "platform/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets (or unsets) an environment variable for the length of a test.
class ScopedEnv {
public:
    // Saves any old value before changing it; a null value unsets the variable.
    ScopedEnv(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) {
            saved = old;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Restores the saved value, or unsets the variable if it had none, so later tests see the same
    // environment.
    ~ScopedEnv() {
        if (saved) {
            ::setenv(name, saved->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

private:
    const char* name;
    std::optional<std::string> saved;
};

std::string MakeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-paths-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place; on failure the empty string makes the caller's ASSERT
    // fail.
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

} // namespace

TEST(Paths, InstancePathIsTheExecutablesFolder) {
    const std::string path = GetInstancePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '/');
    EXPECT_EQ(path, std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/");
}

TEST(Paths, LocalAppDataFolder) {
    {
        ScopedEnv data("XDG_DATA_HOME", "/custom/data/");
        // The trailing slash is dropped from the result.
        EXPECT_EQ(GetLocalAppDataFolder(), "/custom/data");
    }
    {
        // Because this value is not absolute, HOME decides.
        ScopedEnv data("XDG_DATA_HOME", "relative/ignored");
        ScopedEnv home("HOME", "/home/someone");
        EXPECT_EQ(GetLocalAppDataFolder(), "/home/someone/.local/share");
    }
    {
        ScopedEnv data("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", "/home/someone/");
        EXPECT_EQ(GetLocalAppDataFolder(), "/home/someone/.local/share");
    }
    {
        ScopedEnv data("XDG_DATA_HOME", "");
        ScopedEnv home("HOME", nullptr);
        // From the password database; for the test's user that is an absolute folder.
        const std::string folder = GetLocalAppDataFolder();
        EXPECT_TRUE(folder.empty() || (folder[0] == '/' && folder.ends_with("/.local/share"))) << folder;
    }
}

TEST(Paths, ExistsAndCreateDirectory) {
    const std::string root = MakeTempFolder();
    ASSERT_FALSE(root.empty());
    EXPECT_TRUE(PathFileExists(root));
    EXPECT_FALSE(PathFileExists(root + "/missing"));
    EXPECT_FALSE(PathFileExists(""));

    // Missing parents are made too, private to the user.
    const std::string deep = root + "/share/Kestrix";
    EXPECT_TRUE(CreateDirectory(deep));
    EXPECT_TRUE(PathFileExists(deep));
    struct stat info;
    ASSERT_EQ(::stat(deep.c_str(), &info), 0);
    // Only the permission bits are compared: 0700 gives group and others no access.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(CreateDirectory(deep)); // already there
    // A trailing slash on a folder that already exists still counts as success.
    EXPECT_TRUE(CreateDirectory(deep + "/"));

    // A file in the way.
    const std::string file = root + "/file";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(PathFileExists(file));
    EXPECT_FALSE(CreateDirectory(file));
    EXPECT_FALSE(CreateDirectory(file + "/below"));
    EXPECT_FALSE(CreateDirectory(""));

    // A dangling link does not count as existing.
    ASSERT_EQ(::symlink("nowhere", (root + "/link").c_str()), 0);
    EXPECT_FALSE(PathFileExists(root + "/link"));

    std::filesystem::remove_all(root);
}
