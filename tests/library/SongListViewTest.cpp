// The track list: fill, add, find, activate, step, restore, remove and clear, driven through
// the window's messages, notifications and real mouse input.
#include "SongListViewFixture.h"

#include <cctype>
#include <cstring>

#include "library/SongRequest.h"
#include "ui/CLabelUI.h"
#include "ui/CProgressUI.h"

namespace {

constexpr const char* HEAD = R"(<?xml version="1.0" encoding="gb2312" standalone="no" ?>)";

// A library document: bakVolume and bakMedia as given (nullptr leaves the element out),
// then the folders.
std::string Library(const std::string& folders, const char* lastSongId = "", const char* volume = "100") {
    // For example, Library(f, "ID-0", "35") gives bakVolume 35, then bakMedia with id ID-0, then
    // f. The defaults write an empty last id and volume 100.
    std::string xml = std::string(HEAD) + "\n<root>\n";
    if (volume) {
        xml += std::string(R"(<bakVolume value=")") + volume + "\" />\n";
    }
    if (lastSongId) {
        xml += std::string(R"(<bakMedia folder="默认列表" id=")") + lastSongId + "\" />\n";
    }
    return xml + folders + "</root>\n";
}

// Values are pasted in unescaped, so a name holding a quote, < or & would give a broken document.
std::string Folder(const char* name, const std::string& songs) {
    return std::string(R"(<folder name=")") + name + "\">" + songs + "</folder>\n";
}

// Attributes come out in the order id, name, url, with the same unescaped pasting.
std::string Song(const char* id, const char* name, const char* url) {
    return std::string(R"(<media id=")") + id + R"(" name=")" + name + R"(" url=")" + url + "\" />";
}

// Four songs in the default list, one in a second list.
const std::string FOUR_SONGS = Library(
    Folder("默认列表", Song("ID-0", "第一章", "/books/0.mp3") + Song("ID-1", "第二章", "/books/1.mp3") +
                           Song("ID-2", "第三章", "http://127.0.0.1/2.mp3") +
                           Song("ID-3", "第四章", "/books/3.mp3")) +
    Folder("其他", Song("ID-X", "别处", "/elsewhere/x.mp3")));

// Accepts only 36 characters, with hyphens at 8, 13, 18 and 23 and upper-case hex digits
// elsewhere. "1234abcd-..." fails at index 4, because islower rejects a to f.
bool IsGuidText(const std::string& id) {
    if (id.size() != 36) {
        return false;
    }
    for (size_t i = 0; i < id.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? id[i] != '-'
                   : !std::isxdigit(static_cast<unsigned char>(id[i])) || std::islower(id[i])) {
            return false;
        }
    }
    return true;
}

SongRequest MakeRequest(const char* folderName, const char* songName, const char* url, const char* songId,
                        int32_t hasId, int32_t saveNow) {
    // Zeroing first makes every unused byte a terminator. The strcpy calls have no bound, so each
    // text given here must fit its field.
    SongRequest request;
    std::memset(&request, 0, sizeof request);
    std::strcpy(request.folderName, folderName);
    std::strcpy(request.songName, songName);
    std::strcpy(request.url, url);
    std::strcpy(request.songId, songId);
    request.hasId = hasId;
    request.saveNow = saveNow;
    return request;
}

// The media elements of the first folder of the store's document, as "name|id" texts.
std::vector<std::string> FirstFolderSongs(LibraryStore& store) {
    // Collects every child element of the first folder, whatever its tag. With no folder, the
    // result is empty.
    std::vector<std::string> songs;
    TiXmlElement* folder = store.Root()->FirstChildElement("folder");
    for (TiXmlElement* media = folder ? folder->FirstChildElement() : nullptr; media;
         media = media->NextSiblingElement()) {
        songs.push_back(LibraryStore::GetAttr(media, "name") + "|" + LibraryStore::GetAttr(media, "id"));
    }
    return songs;
}

} // namespace

// --- Fill -------------------------------------------------------------------------------

TEST_F(SongListViewTest, FillShowsEveryMediaChildAndSavesNewIdsOnce) {
    // Six media children: one with an upper-case MEDIA tag, two without id, one without name and
    // one without url. A note element sits among them, and the expected names show that it is
    // skipped.
    Start(Library(Folder("默认列表", Song("ID-A", "第一章", "/books/1.mp3") + R"(<note text="跳过" />)" +
                                         R"(<MEDIA id="ID-B" name="第二章" url="http://127.0.0.1/2.mp3" />)" +
                                         R"(<media name="无编号一" url="/books/3.mp3" />)" +
                                         R"(<media id="ID-D" url="/books/4.mp3" />)" +
                                         R"(<media id="ID-E" name="无地址" />)" +
                                         R"(<media name="无编号二" url="/books/6.mp3" />)")));
    // A stale item added before the fill; its absence from the names shows that the fill empties
    // the list first.
    window->List()->Add(SongListView::MakeSongItem("旧的", "OLD", "/old.mp3"));

    window->songList.FillSongList("默认列表");

    // The song without a name shows an empty label rather than being dropped.
    EXPECT_EQ(Names(), (std::vector<std::string>{"第一章", "第二章", "无编号一", "", "无地址", "无编号二"}));
    EXPECT_EQ(window->Find("FolderText")->GetText(), "默认列表");
    EXPECT_EQ(ItemId(0), "ID-A");
    EXPECT_EQ(ItemId(1), "ID-B");
    EXPECT_EQ(ItemId(3), "ID-D");
    EXPECT_EQ(ItemId(4), "ID-E");
    EXPECT_EQ(ItemUrl(1), "http://127.0.0.1/2.mp3");
    EXPECT_EQ(ItemUrl(4), "");
    // Each song without an id gets its own GUID text, different from every other.
    EXPECT_TRUE(IsGuidText(ItemId(2))) << ItemId(2);
    EXPECT_TRUE(IsGuidText(ItemId(5))) << ItemId(5);
    EXPECT_NE(ItemId(2), ItemId(5));

    // The new ids are written once, after the name and url they joined.
    EXPECT_EQ(saves.Take(), 1);
    // The new id attribute must land after name and url in the saved element.
    const std::string file = ReadLibrary(folder.DataFile());
    EXPECT_NE(file.find(R"(<media name="无编号一" url="/books/3.mp3" id=")" + ItemId(2) + R"(" />)"),
              std::string::npos)
        << file;
    EXPECT_NE(file.find(R"(id=")" + ItemId(5) + "\""), std::string::npos);
}

// Each item holds one row whose horizontal layout has an icon label and a name label, and both
// labels ignore the mouse. The name label's user data carries the song id. The url is read from
// the item itself, as the bare-item activation test shows.
TEST_F(SongListViewTest, FillBuildsItemsAsTheSkinExpects) {
    Start(FOUR_SONGS);
    window->songList.FillSongList("默认列表");

    CControlUI* item = Item(1);
    EXPECT_STREQ(item->GetClass(), "ListContainerElementUI");
    EXPECT_EQ(item->GetFixedHeight(), 35);
    EXPECT_TRUE(item->IsContextMenuUsed());
    auto* row = static_cast<CContainerUI*>(item->GetInterface("Container"));
    ASSERT_EQ(row->GetCount(), 1);
    auto* labels = static_cast<CContainerUI*>(row->GetItemAt(0)->GetInterface("HorizontalLayout"));
    ASSERT_NE(labels, nullptr);
    ASSERT_EQ(labels->GetCount(), 2);
    CControlUI* icon = labels->GetItemAt(0);
    CControlUI* name = labels->GetItemAt(1);
    EXPECT_STREQ(icon->GetClass(), "LabelUI");
    EXPECT_EQ(icon->GetFixedWidth(), 80);
    EXPECT_FALSE(icon->IsMouseEnabled());
    EXPECT_NE(icon->GetBkImage().find("MusicIcon_nor.png"), std::string::npos);
    EXPECT_EQ(name, NameLabel(1));
    EXPECT_STREQ(name->GetClass(), "LabelUI");
    EXPECT_FALSE(name->IsMouseEnabled());
    EXPECT_EQ(name->GetTextColor(), 0xFF666666u);
    EXPECT_EQ(name->GetFont(), 2);
    EXPECT_EQ(name->GetText(), "第二章");
    EXPECT_EQ(name->GetUserData(), "ID-1");
}

// The cases run in turn on one window, so a case that changes nothing still shows what the case
// before it left.
TEST_F(SongListViewTest, FillAndReloadShowTheNamedList) {
    Start(FOUR_SONGS);
    struct Case {
        const char* reloadName; // nullptr: WM_LIST_RELOAD with no name
        std::vector<std::string> names;
        const char* folderText;
    };
    const Case cases[] = {
        {"其他", {"别处"}, "其他"},
        {"默认列表", {"第一章", "第二章", "第三章", "第四章"}, "默认列表"},
        {"没有这个列表", {}, "没有这个列表"},
        {"", {}, "没有这个列表"},      // an empty name changes nothing
        {nullptr, {}, "没有这个列表"}, // nor does no name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reloadName ? c.reloadName : "(null)");
        // The list name travels as a char pointer in wParam, and the handler returns 0 in every
        // case.
        EXPECT_EQ(SendMessage(window->GetHWND(), WM_LIST_RELOAD, reinterpret_cast<WPARAM>(c.reloadName), 0),
                  0);
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(window->Find("FolderText")->GetText(), c.folderText);
    }
    // Unlike a reload with an empty name, a fill with an empty name falls back to the default
    // list.
    window->songList.FillSongList("");
    EXPECT_EQ(window->Find("FolderText")->GetText(), "默认列表");
    EXPECT_EQ(Names().size(), 4u);
    EXPECT_EQ(saves.Take(), 0); // every song had its id
}

// --- Add --------------------------------------------------------------------------------

TEST_F(SongListViewTest, AddAppendsOneItemAndSavesOnlyWhenAsked) {
    struct Case {
        int32_t hasId;
        int32_t saveNow;
    };
    // All four combinations of hasId and saveNow, each on a fresh window and a freshly written
    // library.
    for (const Case c : {Case{1, 1}, Case{1, 0}, Case{0, 1}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << "hasId " << c.hasId << " saveNow " << c.saveNow);
        Start(FOUR_SONGS);
        window->songList.FillSongList("默认列表");
        // Kept to prove that the add appends to the shown list rather than rebuilding it.
        CControlUI* firstBefore = Item(0);
        SongRequest request =
            MakeRequest("默认列表", "新的一章", "http://127.0.0.1/new.mp3", "web-7", c.hasId, c.saveNow);

        // The record travels by pointer in wParam.
        EXPECT_EQ(SendMessage(window->GetHWND(), WM_ADD_SONG, reinterpret_cast<WPARAM>(&request), 0), 0);

        ASSERT_EQ(window->List()->GetCount(), 5);
        EXPECT_EQ(Item(0), firstBefore) << "the list was rebuilt";
        EXPECT_EQ(NameLabel(4)->GetText(), "新的一章");
        EXPECT_EQ(ItemUrl(4), "http://127.0.0.1/new.mp3");
        const std::string id = ItemId(4);
        if (c.hasId) {
            EXPECT_EQ(id, "web-7");
        } else {
            EXPECT_TRUE(IsGuidText(id)) << id;
        }
        // The store gets the song in memory whatever saveNow says. Only saveNow 1 writes the file
        // and counts a save.
        EXPECT_EQ(FirstFolderSongs(store).back(), "新的一章|" + id);
        EXPECT_EQ(saves.Take(), c.saveNow ? 1 : 0);
        const bool inFile = ReadLibrary(folder.DataFile()).find("新的一章") != std::string::npos;
        EXPECT_EQ(inFile, c.saveNow != 0);
        // Destroys the window so the next Start builds a new one.
        window.reset();
    }
}

// The request names 其他 and the view shows 其他. Yet the song goes to the store's first folder, 默认列表,
// which grows to five songs. The view still appends the item, and 其他 keeps its single song.
TEST_F(SongListViewTest, AddGoesToTheFirstFolderWhateverTheListShows) {
    Start(FOUR_SONGS);
    window->songList.FillSongList("其他");
    SongRequest request = MakeRequest("其他", "新的一章", "/books/new.mp3", "", 0, 1);

    SendMessage(window->GetHWND(), WM_ADD_SONG, reinterpret_cast<WPARAM>(&request), 0);

    EXPECT_EQ(Names(), (std::vector<std::string>{"别处", "新的一章"}));
    EXPECT_EQ(FirstFolderSongs(store).size(), 5u);
    EXPECT_EQ(FirstFolderSongs(store).back(), "新的一章|" + ItemId(1));
    EXPECT_EQ(LibraryStore::GetAttr(store.FindFolder("其他"), "name"), "其他");
    EXPECT_EQ(store.FindFolder("其他")->FirstChildElement()->NextSiblingElement(), nullptr);
}

TEST_F(SongListViewTest, AddIntoALibraryWithoutFolderCreatesTheNamedOne) {
    // Library("") holds no folder at all, so the add creates one named after the request, and the
    // save writes it.
    Start(Library(""));
    window->songList.FillSongList("默认列表");
    SongRequest request = MakeRequest("导入列表", "第一章", "/books/1.mp3", "", 0, 1);

    SendMessage(window->GetHWND(), WM_ADD_SONG, reinterpret_cast<WPARAM>(&request), 0);

    EXPECT_EQ(Names(), std::vector<std::string>{"第一章"});
    ASSERT_NE(store.FindFolder("导入列表"), nullptr);
    EXPECT_EQ(FirstFolderSongs(store), std::vector<std::string>{"第一章|" + ItemId(0)});
    EXPECT_NE(ReadLibrary(folder.DataFile()).find(R"(<folder name="导入列表">)"), std::string::npos);
}

TEST_F(SongListViewTest, AddReadsTheRecordOnlyWithinItsBuffers) {
    Start(FOUR_SONGS);
    window->songList.FillSongList("默认列表");
    // Null records are ignored.
    EXPECT_EQ(SendMessage(window->GetHWND(), WM_ADD_SONG, 0, 0), 0);
    EXPECT_EQ(window->List()->GetCount(), 4);

    // A sender that forgot the terminators: every field is 260 bytes of text.
    SongRequest request;
    // Every byte becomes 'a', so no text field ends in a terminator. Each text read back stops at
    // TEXT_MAX_BYTES.
    std::memset(&request, 'a', sizeof request);
    // hasId 1 keeps the unterminated id as the item's id; saveNow 0 means nothing is saved.
    request.hasId = 1;
    request.saveNow = 0;
    SendMessage(window->GetHWND(), WM_ADD_SONG, reinterpret_cast<WPARAM>(&request), 0);

    ASSERT_EQ(window->List()->GetCount(), 5);
    EXPECT_EQ(NameLabel(4)->GetText(), std::string(TEXT_MAX_BYTES, 'a'));
    EXPECT_EQ(ItemId(4), std::string(TEXT_MAX_BYTES, 'a'));
    EXPECT_EQ(ItemUrl(4), std::string(TEXT_MAX_BYTES, 'a'));
    EXPECT_EQ(saves.Take(), 0);
}

// --- Find by id -------------------------------------------------------------------------

TEST_F(SongListViewTest, PlayByIdActivatesTheFirstMatchIgnoringCase) {
    // Ids chosen so case matters: ab-2 and AB-2 differ only in case.
    Start(Library(Folder("默认列表", Song("AB-1", "甲", "/a.mp3") + Song("ab-2", "乙", "/b.mp3") +
                                         Song("AB-2", "丙", "/c.mp3") +
                                         R"(<media name="无编号" url="/d.mp3" />)")));
    window->songList.FillSongList("默认列表");
    // As when no id could be made for it: an item without id is never found by id.
    NameLabel(3)->SetUserData("");
    struct Case {
        const char* id;
        int activated; // -1: nothing starts
        const char* url;
    };
    // "ab-1" matches AB-1 at 0. "AB-2" matches ab-2 at 1 before the exact AB-2 at 2. "nope"
    // matches nothing, and neither does "", even though item 3's id is empty.
    const Case cases[] = {{"ab-1", 0, "/a.mp3"}, {"AB-2", 1, "/b.mp3"}, {"nope", -1, ""}, {"", -1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Reset before each case, so one case's start cannot pass for the next.
        window->List()->SetDbCurSel(-1);
        window->locations.clear();
        SongRequest request = MakeRequest("", "", "", c.id, 0, 0);
        EXPECT_EQ(SendMessage(window->GetHWND(), WM_PLAY_SONG_BY_ID, reinterpret_cast<WPARAM>(&request), 0),
                  0);
        EXPECT_EQ(window->List()->GetDbCurSel(), c.activated);
        EXPECT_EQ(window->locations,
                  c.activated < 0 ? std::vector<std::string>{} : std::vector<std::string>{c.url});
    }
    // A null record starts nothing.
    EXPECT_EQ(SendMessage(window->GetHWND(), WM_PLAY_SONG_BY_ID, 0, 0), 0);
    EXPECT_EQ(window->List()->GetDbCurSel(), -1);
}

// --- Activation -------------------------------------------------------------------------

TEST_F(SongListViewTest, DoubleClickStartsTheSong) {
    Start(FOUR_SONGS);
    window->songList.FillSongList("默认列表");
    // Preset values show that activation zeroes both the value and the mid value.
    auto* progress = static_cast<CProgressUI*>(window->Find("ProgressSlider")->GetInterface("Progress"));
    progress->SetMidValue(70);
    progress->SetValue(40);

    DoubleClick(Item(2));

    EXPECT_EQ(window->List()->GetDbCurSel(), 2);
    EXPECT_EQ(window->locations, std::vector<std::string>{"http://127.0.0.1/2.mp3"});
    EXPECT_EQ(window->titles, std::vector<std::string>{"正在播放-第三章"});
    EXPECT_EQ(window->Widget()->windowTitle().toStdString(), "正在播放-第三章");
    EXPECT_EQ(window->Find("SongTitle")->GetText(), "第三章");
    EXPECT_EQ(progress->GetValue(), 0);
    EXPECT_EQ(progress->GetMidValue(), 0);
    EXPECT_EQ(window->Find("musiclength")->GetText(), "正在定位文件...");
    // Activation saves once, with bakMedia now naming the started song.
    EXPECT_EQ(saves.Take(), 1);
    EXPECT_NE(ReadLibrary(folder.DataFile()).find(R"(<bakMedia folder="默认列表" id="ID-2" />)"),
              std::string::npos);
    // One release: the player thread wakes once.
    EXPECT_EQ(window->releaseCalls, 1);
    EXPECT_TRUE(window->playRequest.Wait(0));
    EXPECT_FALSE(window->playRequest.Wait(0));
}

// With the 正在播放- prefix the title runs past the name's length; both the title and the label must
// get it uncut.
TEST_F(SongListViewTest, ALongTitleReachesTheHostWhole) {
    std::string longName;
    for (int i = 0; i < 80; ++i) {
        longName += "长"; // 240 bytes
    }
    Start(Library(Folder("默认列表", Song("L", longName.c_str(), "/long.mp3"))));
    window->songList.FillSongList("默认列表");

    DoubleClick(Item(0));

    EXPECT_EQ(window->titles, std::vector<std::string>{"正在播放-" + longName});
    EXPECT_EQ(window->Find("SongTitle")->GetText(), longName);
}

// An item without url starts nothing: no title, no release and no save. The label and the last
// song id keep what they had.
TEST_F(SongListViewTest, AnItemWithoutUrlCannotBeStarted) {
    Start(Library(
        Folder("默认列表", Song("ID-0", "第一章", "/books/0.mp3") + R"(<media id="N" name="无地址" />)"),
        "ID-0"));
    window->songList.FillSongList("默认列表");
    // Preset so the test can see that the label is left alone.
    window->Find("SongTitle")->SetText("第一章");

    DoubleClick(Item(1));

    EXPECT_TRUE(window->locations.empty());
    EXPECT_TRUE(window->titles.empty());
    EXPECT_EQ(window->Find("SongTitle")->GetText(), "第一章");
    EXPECT_EQ(window->releaseCalls, 0);
    EXPECT_EQ(saves.Take(), 0);
    EXPECT_EQ(store.GetLastSongId(), "ID-0");
}

TEST_F(SongListViewTest, AnItemWithoutNameLabelStartsWithoutTitle) {
    // A bare item with no name label, its url held in its own user data. Activation still selects
    // and starts it but posts no title. The last song id, ID-OLD before, becomes empty, since no
    // id is found.
    Start(Library(Folder("默认列表", ""), "ID-OLD"));
    auto* item = new CListContainerElementUI();
    item->ApplyAttributeList(R"(height="35")");
    item->SetUserData("/bare.mp3");
    window->List()->Add(item);

    window->songList.ActivateSongItem(item);

    EXPECT_EQ(window->List()->GetDbCurSel(), 0);
    EXPECT_EQ(window->locations, std::vector<std::string>{"/bare.mp3"});
    EXPECT_TRUE(window->titles.empty());
    EXPECT_EQ(store.GetLastSongId(), "");
    EXPECT_EQ(window->releaseCalls, 1);
}

TEST_F(SongListViewTest, WithoutOptionalControlsTheOtherStepsStillRun) {
    // Built on the ListOnly.xml layout. Restore starts ID-0 at index 0, and next starts index 1,
    // for two releases in all.
    Start(Library(Folder("默认列表",
                         Song("ID-0", "第一章", "/books/0.mp3") + Song("ID-1", "第二章", "/books/1.mp3")),
                  "ID-0", "35"),
          "ListOnly.xml");
    window->songList.FillSongList("默认列表");

    window->songList.RestoreLastSong();
    window->songList.PlayNext();

    EXPECT_EQ(window->List()->GetDbCurSel(), 1);
    EXPECT_EQ(window->locations, (std::vector<std::string>{"/books/0.mp3", "/books/1.mp3"}));
    EXPECT_EQ(window->releaseCalls, 2);
    EXPECT_EQ(store.GetLastSongId(), "ID-1");
}

// --- Previous and Next ------------------------------------------------------------------

TEST_F(SongListViewTest, PreviousAndNextStepWithoutWrappingOrFallingBack) {
    // Steps follow the activated item, not the selection. With none activated and item 2 selected,
    // nothing starts. There is no wrap at either end.
    struct Case {
        const char* what;
        int activated; // before the step; -1: none
        int selected;
        int direction;
        int expected; // activated after the step
        const char* started;
    };
    const Case cases[] = {
        {"next from the middle", 1, -1, +1, 2, "http://127.0.0.1/2.mp3"},
        {"previous from the middle", 1, -1, -1, 0, "/books/0.mp3"},
        {"previous on the first", 0, -1, -1, 0, nullptr},
        {"next on the last", 3, -1, +1, 3, nullptr},
        {"next without an activated item", -1, 2, +1, -1, nullptr},
        {"previous without an activated item", -1, 2, -1, -1, nullptr},
    };
    // One recording window stands in for the tray menu across all cases; its log is cleared for
    // each case.
    RecorderWindow trayMenu;
    ASSERT_TRUE(trayMenu.Create(nullptr, "", 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(FOUR_SONGS);
        window->trayMenu = trayMenu.GetHWND();
        window->songList.FillSongList("默认列表");
        window->List()->SetDbCurSel(c.activated);
        window->List()->SelectItem(c.selected);
        trayMenu.received.clear();

        if (c.direction > 0) {
            window->songList.PlayNext();
        } else {
            window->songList.PlayPrevious();
        }
        // Lets any message queued to the tray window arrive before it is counted.
        QCoreApplication::processEvents();

        EXPECT_EQ(window->List()->GetDbCurSel(), c.expected);
        EXPECT_EQ(window->locations,
                  c.started ? std::vector<std::string>{c.started} : std::vector<std::string>{});
        // Every step, whether or not it starts a song, shows play, hides pause and sends the tray
        // exactly one stopped event.
        EXPECT_TRUE(window->Find("play")->IsVisible());
        EXPECT_FALSE(window->Find("pause")->IsVisible());
        ASSERT_EQ(trayMenu.received.size(), 1u);
        EXPECT_EQ(trayMenu.received[0].message, WM_PLAYER_EVENT);
        EXPECT_EQ(trayMenu.received[0].wParam, 0u);
        EXPECT_EQ(trayMenu.received[0].lParam, PLAYER_EVENT_STOPPED);
        window.reset();
    }
}

TEST_F(SongListViewTest, TheNextButtonStepsThroughTheList) {
    Start(FOUR_SONGS);
    window->songList.FillSongList("默认列表");
    // The starts go 0, 1, 2, then back to 1.
    DoubleClick(Item(0));

    Click(window->Find("next"));
    Click(window->Find("next"));
    Click(window->Find("prev"));

    EXPECT_EQ(window->List()->GetDbCurSel(), 1);
    EXPECT_EQ(window->locations, (std::vector<std::string>{"/books/0.mp3", "/books/1.mp3",
                                                           "http://127.0.0.1/2.mp3", "/books/1.mp3"}));
    EXPECT_EQ(window->Find("SongTitle")->GetText(), "第二章");
}

// --- Restore ----------------------------------------------------------------------------

TEST_F(SongListViewTest, RestoreStartsTheLastSongAndSetsTheVolume) {
    struct Case {
        const char* what;
        const char* lastSongId; // nullptr: no bakMedia
        const char* volume;     // nullptr: no bakVolume
        int activated;
        int slider;
    };
    // "id-2" finds ID-2 ignoring case, while ID-9 and "" find nothing. The volume reaches the
    // slider only when bakMedia exists. Without bakMedia the slider reads 100 even with bakVolume
    // 35, and without bakVolume it reads 100 too.
    const Case cases[] = {
        {"known song, other case", "id-2", "35", 2, 35},
        {"unknown song", "ID-9", "35", -1, 35},
        {"no bakMedia", nullptr, "35", -1, 100},
        {"no bakVolume", "ID-1", nullptr, 1, 100},
        {"no last song", "", "35", -1, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(Library(Folder("默认列表", Song("ID-0", "第一章", "/books/0.mp3") +
                                             Song("ID-1", "第二章", "/books/1.mp3") +
                                             Song("ID-2", "第三章", "/books/2.mp3")),
                      c.lastSongId, c.volume));
        window->songList.FillSongList("默认列表");
        // An item without an id must not count as the last song when there is none.
        SongRequest noId = MakeRequest("默认列表", "无编号", "/books/none.mp3", "", 1, 0);
        // hasId 1 with an empty songId appends an item whose id is empty, which restore with ""
        // must not pick.
        SendMessage(window->GetHWND(), WM_ADD_SONG, reinterpret_cast<WPARAM>(&noId), 0);

        window->songList.RestoreLastSong();

        EXPECT_EQ(window->List()->GetDbCurSel(), c.activated);
        // One release exactly when a song starts.
        EXPECT_EQ(window->releaseCalls, c.activated >= 0 ? 1 : 0);
        auto* volume = static_cast<CProgressUI*>(window->Find("VolumeSlider")->GetInterface("Progress"));
        EXPECT_EQ(volume->GetValue(), c.slider);
        window.reset();
    }
}

// --- Remove -----------------------------------------------------------------------------

TEST_F(SongListViewTest, RemoveTakesTheClickedItemAndTheFirstMatchingSong) {
    // The ids DUP and dup differ only in case.
    Start(Library(Folder("默认列表", Song("DUP", "甲", "/a.mp3") + Song("dup", "乙", "/b.mp3") +
                                         Song("C", "丙", "/c.mp3"))));
    window->songList.FillSongList("默认列表");
    // Starts 乙 so the test can check that removal leaves playback alone; the Take drains that
    // start's save.
    DoubleClick(Item(1));
    saves.Take();
    // Painted first, so the item has a place for the right click to hit.
    window->PaintNow();
    QTest::mousePress(window->Widget(), Qt::RightButton, {}, Centre(Item(1)));
    QTest::mouseRelease(window->Widget(), Qt::RightButton, {}, Centre(Item(1)));
    ASSERT_EQ(window->menuOwner, Item(1));

    // The view drops the clicked item 乙. The store drops the first song whose id matches ignoring
    // case, which is 甲 with DUP. So the view shows 甲, 丙, while the store keeps 乙|dup and 丙|C.
    window->GetPaintManager().SendNotify(window->menuOwner, "menuclick", MENU_CMD_REMOVE_SONG);

    EXPECT_EQ(Names(), (std::vector<std::string>{"甲", "丙"}));
    EXPECT_EQ(FirstFolderSongs(store), (std::vector<std::string>{"乙|dup", "丙|C"}));
    EXPECT_EQ(saves.Take(), 1);
    EXPECT_EQ(ReadLibrary(folder.DataFile()).find("甲"), std::string::npos);
    // The song that was playing goes on: nothing new was asked of the player.
    EXPECT_EQ(window->locations, std::vector<std::string>{"/b.mp3"});
    EXPECT_EQ(window->releaseCalls, 1);
}

TEST_F(SongListViewTest, RemoveIgnoresAnItemTheListDoesNotHold) {
    Start(FOUR_SONGS);
    window->songList.FillSongList("默认列表");
    // An item with the id of a listed song, as one the menu kept after a refill would be.
    std::unique_ptr<CControlUI> outsider(SongListView::MakeSongItem("第一章", "ID-0", "/books/0.mp3"));

    // Neither an item the list doesn't hold nor nullptr changes the list, the store or the file.
    window->songList.RemoveSongItem(outsider.get());
    window->songList.RemoveSongItem(nullptr);

    EXPECT_EQ(window->List()->GetCount(), 4);
    EXPECT_EQ(FirstFolderSongs(store).size(), 4u);
    EXPECT_EQ(saves.Take(), 0);
}

// --- Clear ------------------------------------------------------------------------------

TEST_F(SongListViewTest, ClearEmptiesTheListOnlyWhenConfirmed) {
    // Both answers, each on a fresh window. The double-clicked item shows that clearing neither
    // starts nor stops anything.
    for (const UINT answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        Start(FOUR_SONGS);
        window->songList.FillSongList("默认列表");
        DoubleClick(Item(1));
        saves.Take();
        // The hook answers directly, with no box shown.
        window->confirm = [answer] { return answer; };

        Click(window->Find("clear_file"));

        EXPECT_EQ(window->confirmCalls, 1);
        const bool cleared = answer == IDOK;
        EXPECT_EQ(window->List()->GetCount(), cleared ? 0 : 4);
        // OK empties the store's first folder too, not just the view.
        EXPECT_EQ(FirstFolderSongs(store).size(), cleared ? 0u : 4u);
        EXPECT_EQ(saves.Take(), cleared ? 1 : 0);
        // Other lists keep their songs, and playback is not touched.
        EXPECT_NE(ReadLibrary(folder.DataFile()).find("别处"), std::string::npos);
        EXPECT_EQ(window->locations.size(), 1u);
        window.reset();
    }
}
