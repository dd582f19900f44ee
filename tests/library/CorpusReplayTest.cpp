// Every input of the load fuzz target's committed corpus, replayed through its checks, so
// that builds without libFuzzer still run them.
#include "TempFolder.h"
#include "fuzz/LibraryLoadFuzzTarget.h"

#include <filesystem>
#include <gtest/gtest.h>

TEST(LibraryCorpus, EveryInputPassesTheLoadChecks) {
    const std::filesystem::path corpus = ORVANE_TEST_DATA "/library/corpus";
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const std::string bytes = ReadBytes(entry.path().string());
        SCOPED_TRACE(entry.path().filename().string());
        RunLibraryLoadInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++inputs;
    }
    EXPECT_GE(inputs, 10);
}
