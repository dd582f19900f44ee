// LibraryStore's operations over the document, each through a store opened on a
// data file in a temporary folder.
#include "library/LibraryStore.h"

#include "TempFolder.h"
#include "library/LibraryCodec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

// The printed form every comparison expects: a declaration, then the root with three children
// indented by four spaces, each line ended by LF. Tests compare whole texts against it, so any
// change to the printer's layout shows up here first.
constexpr const char* GOLDEN_DEFAULT = "<?xml version=\"1.0\" encoding=\"gb2312\" standalone=\"no\" ?>\n"
                                       "<root>\n"
                                       "    <bakVolume value=\"100\" />\n"
                                       "    <bakMedia folder=\"\" id=\"\" />\n"
                                       "    <folder name=\"默认列表\" />\n"
                                       "</root>\n";

// A store opened on a data file with the given (unscrambled, UTF-8) text.
class StoreOnText {
public:
    // The text is run through the codec's Encode before it is written, so the store opens a file
    // in its real on-disk form rather than plain XML.
    explicit StoreOnText(const std::string& utf8Text) {
        TiXmlDocument document;
        document.Parse(utf8Text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        WriteBytes(folder.DataFile(), LibraryCodec::Encode(document));
        // Turned off before Open so the setting already holds for every save the store makes from
        // then on.
        store.SetSyncOnSave(false);
        store.Open(folder.DataFile());
    }
    // The file as a fresh store reads it.
    std::string FileText() const {
        TiXmlDocument document;
        LibraryCodec::Decode(ReadBytes(folder.DataFile()), document);
        return LibraryCodec::Print(document);
    }

    // Declared before the store, so it is built first and destroyed last: the store is gone before
    // its folder is removed.
    TempFolder folder;
    LibraryStore store;
};

// Counts element children only, so text and comments are skipped; a null parent counts as zero,
// which lets callers pass FindFolder's result unchecked.
int ElementCount(const TiXmlElement* parent) {
    int count = 0;
    for (const TiXmlElement* e = parent ? parent->FirstChildElement() : nullptr; e;
         e = e->NextSiblingElement()) {
        ++count;
    }
    return count;
}

std::string Text(const LibraryStore& store) {
    return LibraryCodec::Print(store.Document());
}

} // namespace

// With no data file, Open builds the default document, saves it at once and reports Created; the
// file's bytes must then match the stored scrambled golden file, and the temporary folder must
// hold that one file and nothing else.
TEST(LibraryStore, FirstStartWritesTheDefaultDocument) {
    TempFolder folder;
    LibraryStore store;
    store.Open(folder.DataFile());
    EXPECT_EQ(store.LastOpen().outcome, LibraryStore::OpenOutcome::Created);
    EXPECT_TRUE(store.LastOpen().saved);
    EXPECT_EQ(Text(store), GOLDEN_DEFAULT);
    EXPECT_EQ(ReadBytes(folder.DataFile()), ReadBytes(ORVANE_TEST_DATA "/library/default.dll"));
    EXPECT_EQ(store.GetVolume(), 100);
    EXPECT_EQ(store.GetLastSongId(), "");
    TiXmlElement* list = store.FindFolder("默认列表");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ElementCount(list), 0);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Kestrix_Data.dll"});
}

TEST(LibraryStore, DefaultDocumentGoldenBytes) {
    // Unscrambled: exactly the printed form, six lines, LF only.
    EXPECT_EQ(LibraryStore::DefaultDocumentText(), std::string(GOLDEN_DEFAULT));
    EXPECT_EQ(ReadBytes(ORVANE_TEST_DATA "/library/default.xml"), GOLDEN_DEFAULT);
    TiXmlDocument document;
    document.Parse(GOLDEN_DEFAULT, nullptr, TIXML_ENCODING_UTF8);
    EXPECT_EQ(LibraryCodec::Print(document), GOLDEN_DEFAULT);

    // Scrambled: GB18030 ("默认列表" is C4 AC C8 CF C1 D0 B1 ED) and XOR 0x1D.
    const std::string bytes = LibraryCodec::Encode(document);
    // Counting the encoded bytes line by line gives 57, 7, 30, 33, 31 and 8, which is 166. The
    // folder line holds the eight GB18030 bytes of the list name; in UTF-8 that name takes twelve,
    // so the same text is 170 bytes.
    EXPECT_EQ(bytes, ReadBytes(ORVANE_TEST_DATA "/library/default.dll"));
    ASSERT_EQ(bytes.size(), 166u);
    // Each byte is XORed by itself, so the first and last encoded bytes are simply '<' and LF with
    // the same key applied.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), '<' ^ 0x1D);
    EXPECT_EQ(static_cast<unsigned char>(bytes[bytes.size() - 1]), '\n' ^ 0x1D);
    const std::string name = "\xC4\xAC\xC8\xCF\xC1\xD0\xB1\xED";
    // Because the scramble works on one byte at a time, the scrambled name bytes can be found
    // unchanged wherever they stand in the file.
    EXPECT_NE(bytes.find(ScrambleBytes(name)), std::string::npos);
}

TEST(LibraryStore, SaveThenLoadGivesTheSameTreeAttributeOrderIncluded) {
    StoreOnText t(GOLDEN_DEFAULT);
    TiXmlElement* song =
        t.store.AppendSong("默认列表", "三体 第一部 第012集", "/home/用户/有声书/三体 第一部 第012集.mp3",
                           "0F8A2C3E-1B2D-4E5F-8A9B-0C1D2E3F4A5B");
    // An attribute set later stands after the others; one set again keeps its place.
    LibraryStore::SetAttr(song, "extra", "x");
    // Setting name again keeps its place after id, so the expected text below still reads id,
    // name, url, extra.
    LibraryStore::SetAttr(song, "name", "renamed");
    // Built by hand with url before name, to show that save and load keep any order as written and
    // do not sort it.
    auto* odd = new TiXmlElement("media");
    LibraryStore::SetAttr(odd, "url", "u");
    LibraryStore::SetAttr(odd, "name", "n");
    t.store.FindFolder("默认列表")->LinkEndChild(odd);
    ASSERT_TRUE(t.store.Save());

    LibraryStore reopened;
    reopened.Open(t.folder.DataFile());
    EXPECT_EQ(reopened.LastOpen().outcome, LibraryStore::OpenOutcome::Loaded);
    EXPECT_EQ(Text(reopened), Text(t.store));
    // AppendSong writes id, name and url in that order; extra was added later and so comes last.
    EXPECT_NE(Text(reopened).find("<media id=\"0F8A2C3E-1B2D-4E5F-8A9B-0C1D2E3F4A5B\" name=\"renamed\" "
                                  "url=\"/home/用户/有声书/三体 第一部 第012集.mp3\" extra=\"x\" />"),
              std::string::npos)
        << Text(reopened);
    EXPECT_NE(Text(reopened).find("<media url=\"u\" name=\"n\" />"), std::string::npos);
}

// Traced from the cases: values above 100, negative values and numbers too big in either direction
// read as 100; text with no digits, an empty value or no value attribute reads as 0. Leading
// digits are kept (42abc is 42), a leading space and plus sign are accepted, and the attribute
// name ignores case. The element name does not: BAKVOLUME, like no element at all, gives nullopt.
TEST(LibraryStore, VolumeTable) {
    const struct {
        const char* element;
        std::optional<int> volume;
    } cases[] = {
        {"<bakVolume value=\"150\" />", 100},
        {"<bakVolume value=\"-5\" />", 100},
        {"<bakVolume value=\"abc\" />", 0},
        {"<bakVolume />", 0},
        {"<bakVolume value=\"42abc\" />", 42},
        {"<bakVolume value=\"\" />", 0},
        {"<bakVolume value=\"0\" />", 0},
        {"<bakVolume value=\"100\" />", 100},
        {"<bakVolume value=\" +7\" />", 7},
        {"<bakVolume value=\"-0\" />", 0},
        {"<bakVolume VALUE=\"55\" />", 55},
        {"<bakVolume value=\"99999999999999999999\" />", 100},
        {"<bakVolume value=\"-99999999999999999999\" />", 100},
        {"", std::nullopt},
        {"<BAKVOLUME value=\"5\" />", std::nullopt},
    };
    for (const auto& c : cases) {
        // Each case stands alone in a root that also holds one folder.
        StoreOnText t(std::string("<root>") + c.element + "<folder name=\"a\" /></root>");
        EXPECT_EQ(t.store.GetVolume(), c.volume) << c.element;
    }
}

// SetVolume only updates an existing bakVolume element and saves; without one, it adds no element
// and leaves the file's bytes as they were.
TEST(LibraryStore, SetVolumeSavesOnlyWithBakVolume) {
    StoreOnText t(GOLDEN_DEFAULT);
    t.store.SetVolume(37);
    EXPECT_EQ(t.store.GetVolume(), 37);
    EXPECT_NE(t.FileText().find("<bakVolume value=\"37\" />"), std::string::npos);

    StoreOnText without("<root><folder name=\"a\" /></root>");
    const std::string before = ReadBytes(without.folder.DataFile());
    without.store.SetVolume(37);
    EXPECT_EQ(without.store.GetVolume(), std::nullopt);
    EXPECT_EQ(ReadBytes(without.folder.DataFile()), before);
    EXPECT_EQ(Text(without.store).find("bakVolume"), std::string::npos);
}

TEST(LibraryStore, LastSong) {
    StoreOnText t("<root><bakMedia id=\"old\" folder=\"x\" /><folder name=\"a\" /></root>");
    EXPECT_EQ(t.store.GetLastSongId(), "old");
    // The folder attribute becomes the default list's name, whatever it held before ("x" here).
    t.store.SetLastSong("new-id");
    EXPECT_EQ(t.store.GetLastSongId(), "new-id");
    // Existing attributes keep their places.
    EXPECT_NE(t.FileText().find("<bakMedia id=\"new-id\" folder=\"默认列表\" />"), std::string::npos)
        << t.FileText();
    t.store.SetLastSong("");
    EXPECT_EQ(t.store.GetLastSongId(), "");

    StoreOnText without("<root><folder name=\"a\" /></root>");
    const std::string before = ReadBytes(without.folder.DataFile());
    without.store.SetLastSong("x");
    EXPECT_EQ(without.store.GetLastSongId(), std::nullopt);
    EXPECT_EQ(ReadBytes(without.folder.DataFile()), before);
}

// With no folder at all, AppendSong creates one under the given name after the existing children.
// It changes only the document; the file is left as it was.
TEST(LibraryStore, AppendSongCreatesAFolderWhenNoneExists) {
    StoreOnText t("<root><bakVolume value=\"5\" /></root>");
    TiXmlElement* song = t.store.AppendSong("我的列表", "name", "url", "id");
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(Text(t.store), "<root>\n"
                             "    <bakVolume value=\"5\" />\n"
                             "    <folder name=\"我的列表\">\n"
                             "        <media id=\"id\" name=\"name\" url=\"url\" />\n"
                             "    </folder>\n"
                             "</root>\n");
    // Appending does not save.
    EXPECT_EQ(t.FileText().find("media"), std::string::npos);
}

// Once any folder exists, the name passed in is not used: both songs go into the first folder, and
// the same id twice gives two elements.
TEST(LibraryStore, AppendSongUsesTheFirstFolderWhateverItsName) {
    StoreOnText t("<root><folder name=\"first\" /><folder name=\"默认列表\" /></root>");
    t.store.AppendSong("默认列表", "n", "u", "i");
    t.store.AppendSong("默认列表", "n", "u", "i"); // no duplicate check
    EXPECT_EQ(ElementCount(t.store.FindFolder("first")), 2);
    EXPECT_EQ(ElementCount(t.store.FindFolder("默认列表")), 0);
}

// Element name and name attribute both ignore case; the first match in document order wins (id 2,
// not 3). The media element with a matching name is not a folder. A missing default list gives
// null, with no fallback.
TEST(LibraryStore, FindFolderIgnoresCaseOfElementAndName) {
    StoreOnText t("<root><media name=\"Books\" /><folder name=\"other\" /><FOLDER Name=\"books\" id=\"2\" />"
                  "<Folder name=\"BOOKS\" id=\"3\" /></root>");
    TiXmlElement* found = t.store.FindFolder("BoOkS");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(LibraryStore::GetAttr(found, "id"), "2");
    EXPECT_EQ(t.store.FindFolder("missing"), nullptr);
    EXPECT_EQ(t.store.FindFolder("默认列表"), nullptr);
}

TEST(LibraryStore, DeleteSongRemovesTheFirstMatchIgnoringCaseAndAlwaysSaves) {
    StoreOnText t(
        "<root><folder name=\"a\"><media name=\"no id\" /><media id=\"abc-1\" name=\"1\" />"
        "<media id=\"ABC-1\" name=\"2\" /></folder><folder name=\"b\"><media id=\"x\" /></folder></root>");
    // Only the first folder is searched; of the two ids that match when case is ignored, only the
    // first one is removed.
    t.store.DeleteSong("Abc-1");
    TiXmlElement* first = t.store.FindFolder("a");
    ASSERT_EQ(ElementCount(first), 2);
    EXPECT_EQ(LibraryStore::GetAttr(first->FirstChildElement()->NextSiblingElement(), "name"), "2");
    EXPECT_EQ(t.FileText(), Text(t.store));

    // An absent id removes nothing and still rewrites the file.
    ::unlink(t.folder.DataFile().c_str());
    // The file was deleted just before this call, so matching FileText proves DeleteSong wrote it
    // again even though nothing was removed.
    t.store.DeleteSong("x"); // only the first folder is searched
    EXPECT_EQ(ElementCount(t.store.FindFolder("b")), 1);
    EXPECT_EQ(t.FileText(), Text(t.store));

    // An element without an id never matches, not even the empty id.
    t.store.DeleteSong("");
    // The media with no id survives an empty id, so a missing attribute is not treated as an empty
    // one.
    EXPECT_EQ(ElementCount(t.store.FindFolder("a")), 2);
}

TEST(LibraryStore, ClearSongsEmptiesOnlyTheFirstFolder) {
    StoreOnText t("<root><folder name=\"a\"><media id=\"1\" /><media id=\"2\" /></folder>"
                  "<folder name=\"b\"><media id=\"3\" /></folder></root>");
    // Removes the first folder's children but keeps the folder, then saves; later folders stay as
    // they were.
    t.store.ClearSongs();
    ASSERT_NE(t.store.FindFolder("a"), nullptr);
    EXPECT_EQ(ElementCount(t.store.FindFolder("a")), 0);
    EXPECT_EQ(ElementCount(t.store.FindFolder("b")), 1);
    EXPECT_EQ(t.FileText(), Text(t.store));
}

TEST(LibraryStore, MissingAttributesReadAsEmptyTextAndNamesIgnoreCase) {
    StoreOnText t(
        "<root><folder name=\"a\"><media /><media ID=\"i\" NaMe=\"n\" url=\"u\" /></folder></root>");
    const TiXmlElement* empty = t.store.FindFolder("a")->FirstChildElement();
    EXPECT_EQ(LibraryStore::GetAttr(empty, "id"), "");
    EXPECT_EQ(LibraryStore::GetAttr(empty, "name"), "");
    EXPECT_EQ(LibraryStore::GetAttr(empty, "url"), "");
    const TiXmlElement* full = empty->NextSiblingElement();
    EXPECT_EQ(LibraryStore::GetAttr(full, "id"), "i");
    EXPECT_EQ(LibraryStore::GetAttr(full, "name"), "n");
    // A null element also reads as empty text, with no crash.
    EXPECT_EQ(LibraryStore::GetAttr(nullptr, "id"), "");
}

TEST(LibraryStore, ValuesAreLimitedTo259BytesOnACharacterBoundary) {
    StoreOnText t(GOLDEN_DEFAULT);
    // 257 + 3 + 3 = 263 bytes. A cut at 259 would fall inside the first 书 (bytes 258 to 260), so
    // the name goes back to the boundary at 257. The url has no multibyte characters and is cut at
    // exactly 259.
    const std::string longName = std::string(257, 'a') + "书书"; // 257 + 3 + 3 bytes
    TiXmlElement* song = t.store.AppendSong("x", longName, std::string(300, 'u'), "id");
    EXPECT_EQ(LibraryStore::GetAttr(song, "name"), std::string(257, 'a'));
    EXPECT_EQ(LibraryStore::GetAttr(song, "url"), std::string(259, 'u'));
    // Values longer than that in a file are kept in the document but read cut.
    StoreOnText fromFile("<root><folder name=\"a\"><media name=\"" + std::string(256, 'b') + "书" +
                         "\" /></folder></root>");
    const TiXmlElement* media = fromFile.store.FindFolder("a")->FirstChildElement();
    EXPECT_EQ(LibraryStore::GetAttr(media, "name"), std::string(256, 'b') + "书");
    StoreOnText longer("<root><folder name=\"a\"><media name=\"" + std::string(257, 'b') + "书" +
                       "\" /></folder></root>");
    EXPECT_EQ(LibraryStore::GetAttr(longer.store.FindFolder("a")->FirstChildElement(), "name"),
              std::string(257, 'b'));
}

TEST(LibraryStore, SetAttrMakesValuesValidUtf8) {
    TiXmlElement element("media");
    // The length 5 keeps the embedded NUL: 0xFF becomes U+FFFD (EF BF BD), and the value ends at
    // the NUL, so "c" is lost.
    LibraryStore::SetAttr(&element, "name",
                          std::string("a\xFF"
                                      "b\0c",
                                      5));
    EXPECT_EQ(LibraryStore::GetAttr(&element, "name"), "a\xEF\xBF\xBD"
                                                       "b");
}

TEST(LibraryStore, NewSongIdIsAGuid) {
    const std::string a = LibraryStore::NewSongId();
    const std::string b = LibraryStore::NewSongId();
    // Uppercase hex, a version nibble of 4 and a variant nibble of 8 to B; two calls in a row must
    // differ.
    EXPECT_THAT(a,
                testing::MatchesRegex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"));
    EXPECT_NE(a, b);
}

TEST(LibraryStore, EqualsIgnoreCase) {
    EXPECT_TRUE(LibraryStore::EqualsIgnoreCase("AbC-1", "aBc-1"));
    EXPECT_TRUE(LibraryStore::EqualsIgnoreCase("默认列表", "默认列表"));
    EXPECT_FALSE(LibraryStore::EqualsIgnoreCase("a", "ab"));
    // '[' and '{' differ by the same 0x20 as the case pairs of ASCII letters, yet only letters
    // fold.
    EXPECT_FALSE(LibraryStore::EqualsIgnoreCase("[", "{")); // not a letter: no folding
}

// Before Open there is no root: lookups give null or nullopt, Save gives false, and the four
// mutators must return without crashing.
TEST(LibraryStore, OperationsBeforeOpenDoNothing) {
    LibraryStore store;
    EXPECT_EQ(store.Root(), nullptr);
    EXPECT_EQ(store.AppendSong("a", "b", "c", "d"), nullptr);
    EXPECT_EQ(store.FindFolder("a"), nullptr);
    EXPECT_EQ(store.GetVolume(), std::nullopt);
    EXPECT_EQ(store.GetLastSongId(), std::nullopt);
    EXPECT_FALSE(store.Save());
    store.DeleteSong("x");
    store.ClearSongs();
    store.SetVolume(3);
    store.SetLastSong("x");
}
