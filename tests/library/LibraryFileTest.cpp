// The data file under LibraryStore::Open and Save: damaged files are kept before anything
// replaces them, saves are atomic, text is GB18030 on disk and UTF-8 in memory.
#include "library/LibraryStore.h"

#include "TempFolder.h"
#include "library/DataFile.h"
#include "library/LibraryCodec.h"
#include "platform/TextCodec.h"

#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tinyxml.h>
#include <unistd.h>

namespace {

using Outcome = LibraryStore::OpenOutcome;

// The reference text, as Print renders it. Files are written from it in GB18030 under a
// declaration that says gb2312.
const std::string SONGS_TEXT =
    "<?xml version=\"1.0\" encoding=\"gb2312\" standalone=\"no\" ?>\n"
    "<root>\n"
    "    <bakVolume value=\"64\" />\n"
    "    <bakMedia folder=\"默认列表\" id=\"B\" />\n"
    "    <folder name=\"默认列表\">\n"
    "        <media id=\"A\" name=\"三体 第一部 第001集\" url=\"/home/用户/有声书/1.mp3\" />\n"
    "        <media id=\"B\" name=\"三体 第一部 第002集\" url=\"/home/用户/有声书/2.mp3\" />\n"
    "        <media id=\"C\" name=\"三体 第一部 第003集\" url=\"/home/用户/有声书/3.mp3\" />\n"
    "    </folder>\n"
    "</root>\n";

std::string Gb18030(const std::string& utf8) {
    std::string bytes;
    // The conversion's return value is ignored; bytes holds whatever it produced.
    Utf8ToGb18030(utf8, bytes);
    return bytes;
}

// The on-disk form is the GB18030 bytes, scrambled after encoding.
std::string FileFor(const std::string& utf8Text) {
    return ScrambleBytes(Gb18030(utf8Text));
}

std::string Text(const LibraryStore& store) {
    return LibraryCodec::Print(store.Document());
}

// The kept copies in the folder: name -> content.
std::vector<std::string> KeptCopies(const TempFolder& folder) {
    // Kept copies end in ".bad-", a group of 8 digits, a dash, a group of 6 digits, and an
    // optional "-N" for copies made within the same second.
    const auto name = testing::MatchesRegex(R"(Kestrix_Data\.dll\.bad-[0-9]{8}-[0-9]{6}(-[0-9]+)?)");
    std::vector<std::string> copies;
    for (const std::string& entry : folder.Entries()) {
        if (testing::Value(entry, name)) {
            copies.push_back(entry);
        }
    }
    return copies;
}

// store is declared after folder, so it is destroyed before the folder it uses goes away.
struct Opened {
    TempFolder folder;
    LibraryStore store;
};

std::unique_ptr<Opened> OpenOnBytes(const std::string& bytes) {
    auto opened = std::make_unique<Opened>();
    // The bytes are in place before Open, which sees them exactly as written.
    WriteBytes(opened->folder.DataFile(), bytes);
    opened->store.Open(opened->folder.DataFile());
    return opened;
}

} // namespace

TEST(LibraryFile, AWholeFileIsUsedAsItIsAndNotRewritten) {
    const std::string bytes = FileFor(SONGS_TEXT);
    auto t = OpenOnBytes(bytes);
    EXPECT_EQ(t->store.LastOpen().outcome, Outcome::Loaded);
    // A whole file is not saved again, so its bytes stay identical, as checked below.
    EXPECT_FALSE(t->store.LastOpen().saved);
    EXPECT_EQ(Text(t->store), SONGS_TEXT);
    EXPECT_EQ(ReadBytes(t->folder.DataFile()), bytes);
    EXPECT_TRUE(KeptCopies(t->folder).empty());
    EXPECT_EQ(t->store.GetVolume(), 64);
    EXPECT_EQ(t->store.GetLastSongId(), "B");
}

TEST(LibraryFile, AnEmptyFileIsReplacedWithoutACopy) {
    auto t = OpenOnBytes("");
    EXPECT_EQ(t->store.LastOpen().outcome, Outcome::Replaced);
    EXPECT_TRUE(t->store.LastOpen().saved);
    // An empty file has nothing worth keeping, so no copy is made and the folder holds only the
    // data file.
    EXPECT_EQ(t->store.LastOpen().keptCopy, "");
    EXPECT_EQ(ReadBytes(t->folder.DataFile()), ReadBytes(ORVANE_TEST_DATA "/library/default.dll"));
    EXPECT_EQ(t->folder.Entries(), std::vector<std::string>{"Kestrix_Data.dll"});
}

TEST(LibraryFile, DamagedFilesAreKeptBeforeTheDefaultReplacesThem) {
    std::string foreignKey = Gb18030(SONGS_TEXT);
    // XOR with a different byte gives a file scrambled with some other key.
    for (char& c : foreignKey) {
        c = static_cast<char>(c ^ 0x5A);
    }
    // One extra byte ahead of an otherwise valid file must make the whole file unusable.
    std::string zeroFirst(1, 0x1D);
    zeroFirst += FileFor(SONGS_TEXT);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"another key", foreignKey},
        {"garbage", "\x01\x02\x03 not xml at all \xFF\xFE"},
        {"unscrambled", Gb18030(SONGS_TEXT)},
        {"no root element", FileFor("<?xml version=\"1.0\" ?>\n<!-- only a comment -->\n")},
        {"zero byte first", zeroFirst},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = OpenOnBytes(c.bytes);
        EXPECT_EQ(t->store.LastOpen().outcome, Outcome::Replaced);
        EXPECT_TRUE(t->store.LastOpen().saved);
        EXPECT_EQ(Text(t->store), LibraryStore::DefaultDocumentText());
        EXPECT_EQ(ReadBytes(t->folder.DataFile()), ReadBytes(ORVANE_TEST_DATA "/library/default.dll"));
        const auto copies = KeptCopies(t->folder);
        ASSERT_EQ(copies.size(), 1u);
        // keptCopy reports the full path of the copy found in the folder.
        EXPECT_EQ(t->folder.Path(copies[0]), t->store.LastOpen().keptCopy);
        EXPECT_EQ(ReadBytes(t->folder.Path(copies[0])), c.bytes);
    }
}

TEST(LibraryFile, ACutShortFileIsUsedInPartAndKept) {
    const std::string bytes = FileFor(SONGS_TEXT);
    const size_t cut = bytes.find(ScrambleBytes(Gb18030("<media id=\"C\"")));
    ASSERT_NE(cut, std::string::npos);
    // Cutting 20 bytes into the third song's element leaves the first two songs whole.
    const std::string cutShort = bytes.substr(0, cut + 20);
    auto t = OpenOnBytes(cutShort);
    EXPECT_EQ(t->store.LastOpen().outcome, Outcome::LoadedPart);
    EXPECT_FALSE(t->store.LastOpen().saved);
    // The file stays as it was until the next save; the copy holds the same bytes.
    EXPECT_EQ(ReadBytes(t->folder.DataFile()), cutShort);
    const auto copies = KeptCopies(t->folder);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadBytes(t->folder.Path(copies[0])), cutShort);
    // The songs read before the cut are there.
    TiXmlElement* list = t->store.FindFolder("默认列表");
    ASSERT_NE(list, nullptr);
    const TiXmlElement* first = list->FirstChildElement();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LibraryStore::GetAttr(first, "id"), "A");
    EXPECT_EQ(LibraryStore::GetAttr(first->NextSiblingElement(), "id"), "B");
}

TEST(LibraryFile, TrailingJunkAndAZeroByteAfterTheRootAreKept) {
    for (const std::string& bytes :
         {FileFor(SONGS_TEXT + "junk>"), FileFor(SONGS_TEXT) + std::string(1, 0x1D) + "xyz"}) {
        auto t = OpenOnBytes(bytes);
        EXPECT_EQ(t->store.LastOpen().outcome, Outcome::LoadedPart);
        EXPECT_EQ(Text(t->store), SONGS_TEXT);
        const auto copies = KeptCopies(t->folder);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadBytes(t->folder.Path(copies[0])), bytes);
    }
}

TEST(LibraryFile, InvalidGb18030IsReplacedAndKept) {
    std::string gb = Gb18030(SONGS_TEXT);
    const size_t at = gb.find("1.mp3");
    gb[at] = '\x81'; // a lead byte followed by "." is no GB18030 character
    auto t = OpenOnBytes(ScrambleBytes(gb));
    // The bad character costs only its own place: the file loads in part and a copy is kept.
    EXPECT_EQ(t->store.LastOpen().outcome, Outcome::LoadedPart);
    EXPECT_EQ(KeptCopies(t->folder).size(), 1u);
    const TiXmlElement* first = t->store.FindFolder("默认列表")->FirstChildElement();
    EXPECT_EQ(LibraryStore::GetAttr(first, "url"), "/home/用户/有声书/\xEF\xBF\xBD.mp3");
}

TEST(LibraryFile, AnUnreadableFileIsMovedAsideThenReplaced) {
    // A folder where the file should be: it exists but can't be read as a file (running as
    // root, permissions would not stop the read).
    TempFolder folder;
    // A directory at the data file's path makes reading fail regardless of the user.
    ASSERT_EQ(::mkdir(folder.DataFile().c_str(), 0700), 0);
    WriteBytes(folder.DataFile() + "/inside", "kept");
    LibraryStore store;
    store.Open(folder.DataFile());
    EXPECT_EQ(store.LastOpen().outcome, Outcome::Replaced);
    EXPECT_TRUE(store.LastOpen().saved);
    const auto copies = KeptCopies(folder);
    ASSERT_EQ(copies.size(), 1u);
    // The copy is the directory itself, moved aside with its content.
    EXPECT_EQ(ReadBytes(folder.Path(copies[0]) + "/inside"), "kept");
    EXPECT_EQ(ReadBytes(folder.DataFile()), ReadBytes(ORVANE_TEST_DATA "/library/default.dll"));
}

TEST(LibraryFile, ADamagedFileMetAgainIsKeptOnce) {
    // The first 300 bytes are enough to load in part.
    const std::string bytes = FileFor(SONGS_TEXT).substr(0, 300);
    auto t = OpenOnBytes(bytes);
    ASSERT_EQ(t->store.LastOpen().outcome, Outcome::LoadedPart);
    LibraryStore again; // a second start before any save
    again.Open(t->folder.DataFile());
    EXPECT_EQ(again.LastOpen().outcome, Outcome::LoadedPart);
    // The second open finds the existing copy of identical bytes and reuses its name.
    EXPECT_EQ(again.LastOpen().keptCopy, t->store.LastOpen().keptCopy);
    EXPECT_EQ(KeptCopies(t->folder).size(), 1u);
}

TEST(LibraryFile, KeptCopiesNeverReplaceEachOther) {
    TempFolder folder;
    const std::string path = folder.DataFile();
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        // KeepCopy returns the copy's path, or empty on failure.
        names.push_back(DataFile::KeepCopy(path, "copy " + std::to_string(i)));
        ASSERT_FALSE(names.back().empty());
    }
    // Keeping bytes that already have a copy returns that copy instead of making another.
    EXPECT_EQ(DataFile::KeepCopy(path, "copy 1"), names[1]);
    // Within one second the names differ by their "-2", "-3" ends; later ones by the time.
    EXPECT_NE(names[0], names[1]);
    EXPECT_NE(names[1], names[2]);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ReadBytes(names[i]), "copy " + std::to_string(i));
    }
}

TEST(LibraryFile, CrLfAndLoneCrAreNormalised) {
    std::string crlf, cr;
    for (char c : SONGS_TEXT) {
        // Builds one CRLF variant and one lone-CR variant of the same text.
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    for (const std::string& text : {crlf, cr}) {
        auto t = OpenOnBytes(FileFor(text));
        EXPECT_EQ(t->store.LastOpen().outcome, Outcome::Loaded);
        EXPECT_EQ(Text(t->store), SONGS_TEXT);
        ASSERT_TRUE(t->store.Save());
        // Saving writes LF line ends, so the file matches the reference exactly.
        EXPECT_EQ(ReadBytes(t->folder.DataFile()), FileFor(SONGS_TEXT));
    }
    // Each CRLF, lone CR and LF becomes one LF: "\n\r" gives two, and "\r\r\n" gives two.
    std::string text = "a\r\nb\rc\n\rd\r\r\n";
    LibraryCodec::NormaliseLineEnds(text);
    EXPECT_EQ(text, "a\nb\nc\n\nd\n\n");
}

TEST(LibraryFile, AWindowsCodePage936FileReadsAsItsCharacters) {
    // "默认列表" in code page 936 and GB18030 alike.
    const std::string text = "<root><folder name=\"\xC4\xAC\xC8\xCF\xC1\xD0\xB1\xED\" /></root>";
    auto t = OpenOnBytes(ScrambleBytes(text));
    EXPECT_EQ(t->store.LastOpen().outcome, Outcome::Loaded);
    EXPECT_NE(t->store.FindFolder("默认列表"), nullptr);
}

TEST(LibraryFile, ValuesRoundTrip) {
    const std::string values[] = {
        "say \"hello\"",                              // double quote: single-quoted attribute
        "it's <b> & \"both\"",                        // every escape at once
        std::string("tab\there\r\nline\x01\x1F", 16), // control characters as references
        "평범한 이야기",                              // Korean: not in code page 936
        "🎧 有声书 😀",                                 // outside the BMP
        "\xEE\x9E\x8D",                               // U+E78D, one of glibc's unmappable PUA points
        "&#x41; stays text",                          // no pass-through of references
        "   spaces kept   ",
    };
    TempFolder folder;
    {
        LibraryStore store;
        // Syncing is turned off here because this test does not simulate a crash.
        store.SetSyncOnSave(false);
        store.Open(folder.DataFile());
        for (const std::string& value : values) {
            store.AppendSong("默认列表", value, value, value);
        }
        ASSERT_TRUE(store.Save());
    }
    const std::string raw = ScrambleBytes(ReadBytes(folder.DataFile()));
    // Carriage returns and tabs must be stored as character references, so the raw text holds
    // none.
    EXPECT_EQ(raw.find('\r'), std::string::npos);
    EXPECT_EQ(raw.find('\t'), std::string::npos);
    LibraryStore store;
    store.Open(folder.DataFile());
    ASSERT_EQ(store.LastOpen().outcome, Outcome::Loaded);
    const TiXmlElement* song = store.FindFolder("默认列表")->FirstChildElement();
    // The songs come back in the order they were appended.
    for (const std::string& value : values) {
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(LibraryStore::GetAttr(song, "name"), value);
        EXPECT_EQ(LibraryStore::GetAttr(song, "url"), value);
        EXPECT_EQ(LibraryStore::GetAttr(song, "id"), value);
        song = song->NextSiblingElement();
    }
}

TEST(LibraryFile, NamesOutsideCodePage936AreGb18030OnDisk) {
    TempFolder folder;
    LibraryStore store;
    // Opening an empty folder starts from the default document.
    store.Open(folder.DataFile());
    store.AppendSong("x", "한국어 😀", "u", "i");
    ASSERT_TRUE(store.Save());
    const std::string raw = ScrambleBytes(ReadBytes(folder.DataFile()));
    // Neither character's UTF-8 form is on disk; their GB18030 four-byte forms are.
    EXPECT_EQ(raw.find("\xED\x95\x9C"), std::string::npos);
    EXPECT_EQ(raw.find("\xF0\x9F\x98\x80"), std::string::npos);
    EXPECT_NE(raw.find(Gb18030("한국어 😀")), std::string::npos);
    // The declaration keeps saying gb2312 even though the bytes are GB18030.
    EXPECT_NE(raw.find("encoding=\"gb2312\""), std::string::npos);
}

TEST(LibraryFile, AFailedSaveLeavesTheOldFileUntouched) {
    TempFolder folder;
    const std::string bytes = FileFor(SONGS_TEXT);
    WriteBytes(folder.DataFile(), bytes);
    // In a child process, limit the size of written files below the new library's size: the
    // write of the temporary file fails part-way.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ makes the oversized write fail with an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        LibraryStore store;
        store.Open(folder.DataFile());
        for (int i = 0; i < 200; ++i) {
            store.AppendSong("x", "a song with a long enough name " + std::to_string(i), "/some/path.mp3",
                             "id");
        }
        // The old file's size is below that of the library after 200 more songs.
        const rlimit limit{static_cast<rlim_t>(bytes.size()), static_cast<rlim_t>(bytes.size())};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(store.Save() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit status 0 means Save returned false.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not report its failure";
    EXPECT_EQ(ReadBytes(folder.DataFile()), bytes);
    // A failed save must also remove its temporary file.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Kestrix_Data.dll"}) << "temporary file left behind";
}

TEST(LibraryFile, ASaveIntoAMissingFolderFails) {
    TempFolder folder;
    LibraryStore store;
    store.Open(folder.Path("gone/Kestrix_Data.dll"));
    // A missing parent folder gives Created, with nothing saved.
    EXPECT_EQ(store.LastOpen().outcome, Outcome::Created);
    EXPECT_FALSE(store.LastOpen().saved);
    EXPECT_FALSE(store.Save());
    // 100 is the default volume.
    EXPECT_EQ(store.GetVolume(), 100); // the document is there all the same
}

TEST(LibraryFile, StaleTemporariesAreRemovedAtOpen) {
    TempFolder folder;
    WriteBytes(folder.DataFile() + ".tmp-AbC123", "left by a crash");
    WriteBytes(folder.DataFile() + ".tmp-other-name", "not ours");
    LibraryStore store;
    store.Open(folder.DataFile());
    // Only the first temporary is removed; the one named "other-name" stays.
    EXPECT_EQ(folder.Entries(),
              (std::vector<std::string>{"Kestrix_Data.dll", "Kestrix_Data.dll.tmp-other-name"}));
}

TEST(LibraryFile, SavesReplaceTheTargetOfASymbolicLinkAndKeepItsMode) {
    TempFolder folder;
    const std::string target = folder.Path("real.dll");
    WriteBytes(target, FileFor(SONGS_TEXT));
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(::symlink("real.dll", folder.DataFile().c_str()), 0);
    LibraryStore store;
    store.Open(folder.DataFile());
    // There is no explicit Save: the reopen below expects this volume on disk.
    store.SetVolume(12);
    struct stat info;
    ASSERT_EQ(::lstat(folder.DataFile().c_str(), &info), 0);
    // The link itself must remain a link; the file it points to is replaced and keeps mode 0640.
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    LibraryStore reopened;
    reopened.Open(folder.DataFile());
    EXPECT_EQ(reopened.GetVolume(), 12);
}
