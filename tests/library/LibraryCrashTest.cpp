// A process that saves the library in a loop is killed at random moments; after every
// kill the file must load whole and equal one of the versions that were saved.
#include "library/LibraryStore.h"

#include "TempFolder.h"
#include "library/LibraryCodec.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <tinyxml.h>
#include <unistd.h>

namespace {

constexpr int KILLS = 50;

// Version v of the library: bakMedia's id names the version, the volume and the songs
// follow from it, so the reader can rebuild the expected document from the file alone.
void MakeVersion(LibraryStore& store, long version) {
    TiXmlElement* root = store.Root();
    LibraryStore::SetAttr(root->FirstChildElement("bakMedia"), "id", std::to_string(version));
    LibraryStore::SetAttr(root->FirstChildElement("bakVolume"), "value", std::to_string(version % 101));
    TiXmlElement* folder = root->FirstChildElement("folder");
    while (TiXmlElement* song = folder->FirstChildElement()) {
        folder->RemoveChild(song);
    }
    const long songs = 20 + version % 60;
    for (long i = 0; i < songs; ++i) {
        const std::string n = std::to_string(version) + "-" + std::to_string(i);
        store.AppendSong("默认列表", "三体 第一部 第" + n + "集 😀", "/home/用户/有声书/三体/" + n + ".mp3",
                         "ID-" + n);
    }
}

std::string ExpectedText(long version) {
    TempFolder scratch;
    LibraryStore store;
    store.SetSyncOnSave(false);
    store.Open(scratch.DataFile());
    MakeVersion(store, version);
    return LibraryCodec::Print(store.Document());
}

[[noreturn]] void SaveForever(const std::string& path, bool sync) {
    LibraryStore store;
    store.SetSyncOnSave(sync);
    store.Open(path);
    const std::string last = store.GetLastSongId().value_or("");
    long version = last.empty() ? 0 : std::stol(last);
    for (;;) {
        MakeVersion(store, ++version);
        store.Save();
    }
}

} // namespace

TEST(LibraryCrash, KilledWhileSavingLeavesAWholeVersion) {
    TempFolder folder;
    const std::string path = folder.DataFile();
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayUs(0, 30000);
    long lastVersion = 0;
    int versionsSeen = 0;
    int killsMidWrite = 0; // kills that left a temporary file: between its creation and the rename
    for (int kill = 0; kill < KILLS; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SaveForever(path, kill % 2 == 0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(5000 + delayUs(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        for (const std::string& entry : folder.Entries()) {
            if (entry.find(".tmp-") != std::string::npos) {
                ++killsMidWrite;
                break;
            }
        }

        // Read the file the way a start does, without Open's side effects on failure.
        TiXmlDocument document;
        const std::string bytes = ReadBytes(path);
        ASSERT_FALSE(bytes.empty()) << "kill " << kill;
        ASSERT_TRUE(LibraryCodec::Decode(bytes, document))
            << "kill " << kill << ": the file did not load whole";
        ASSERT_NE(document.RootElement(), nullptr);
        const TiXmlElement* lastSong = document.RootElement()->FirstChildElement("bakMedia");
        ASSERT_NE(lastSong, nullptr);
        const std::string id = LibraryStore::GetAttr(lastSong, "id");
        const long version = id.empty() ? 0 : std::stol(id);
        if (version == 0) {
            EXPECT_EQ(LibraryCodec::Print(document), LibraryStore::DefaultDocumentText());
        } else {
            EXPECT_EQ(LibraryCodec::Print(document), ExpectedText(version)) << "version " << version;
        }
        EXPECT_GE(version, lastVersion) << "an older version came back";
        versionsSeen += version != lastVersion;
        lastVersion = version;
    }
    // The kills landed while saves were happening, not all before the first one.
    EXPECT_GT(lastVersion, KILLS);
    EXPECT_GT(versionsSeen, KILLS / 2);
    EXPECT_GT(killsMidWrite, 0) << "no kill landed inside a save's write; the test proved little";
    std::printf(
        "[ info     ] %d kills, %d landed while a temporary file was being written, last version %ld\n",
        KILLS, killsMidWrite, lastVersion);
    // The next start loads it whole and cleans up after the interrupted saves.
    LibraryStore store;
    store.Open(path);
    EXPECT_EQ(store.LastOpen().outcome, LibraryStore::OpenOutcome::Loaded);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Kestrix_Data.dll"});
}
