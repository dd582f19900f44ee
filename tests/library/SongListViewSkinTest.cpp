// The list on the program's own skin: the controls it works with carry the names it looks
// for, and real clicks on them start, step through and clear the list, the clear going
// through the real question box.
#include "SongListViewFixture.h"

#include <QTimer>

#include "ui/CProgressUI.h"
#include "windows/CMsgBox.h"

namespace {

// The program's skin folder in the source tree; SetUp makes it the resource path so the real
// layout and its images load.
const std::string SKIN_FOLDER = std::string(ORVANE_SOURCE_DIR) + "/skin/";

// Volume 35, and a last song id written in lower case as "id-1" while the media ids are upper
// case; the restore test expects item 1 to start, so the lookup ignores case.
const std::string THREE_SONGS = std::string(R"(<?xml version="1.0" encoding="gb2312" standalone="no" ?>)") +
                                R"(<root><bakVolume value="35" /><bakMedia folder="默认列表" id="id-1" />)"
                                R"(<folder name="默认列表">)"
                                R"(<media id="ID-0" name="第一章" url="/books/0.mp3" />)"
                                R"(<media id="ID-1" name="第二章" url="/books/1.mp3" />)"
                                R"(<media id="ID-2" name="第三章" url="/books/2.mp3" />)"
                                R"(</folder></root>)";

class SongListViewSkinTest : public SongListViewTest {
protected:
    // The library file must exist before the store opens it, and the window needs both the store
    // and the skin's layout. A failed Create stops the test. The closing Take drains the save
    // count, so each test counts only its own saves.
    void SetUp() override {
        SongListViewTest::SetUp();
        oldResourcePath = CPaintManagerUI::GetResourcePath();
        CPaintManagerUI::SetResourcePath(SKIN_FOLDER);
        WriteLibrary(folder.DataFile(), THREE_SONGS);
        store.Open(folder.DataFile());
        store.SetSyncOnSave(false);
        window = std::make_unique<ListTestWindow>(store, ReadTextFile(SKIN_FOLDER + "VoradAde.xml"));
        ASSERT_TRUE(window->Create(nullptr, "", WS_VISIBLE, 0, 0, 0, 0, 0));
        window->songList.FillSongList(SongListView::DEFAULT_LIST_NAME);
        saves.Take();
    }
    void TearDown() override { CPaintManagerUI::SetResourcePath(oldResourcePath); }

    // The next question box is answered by a click on one of its buttons.
    void AnswerMessageBoxWith(const char* button) {
        // The click is queued before the box opens. It runs once events are processed while the
        // box is up, and the button it hits decides what Ask returns to the list.
        window->confirm = [this, button] {
            QTimer::singleShot(0, [button] { ClickInOpenBox(button); });
            return CMsgBox::Ask(window->GetHWND(), "你确定要清除本列表中的文件吗？");
        };
    }
    // Finds the question box by mapping each top-level widget to its handle and target. It waits
    // up to 5000 ms for the box to show and paints it so the button has a place to aim at. It then
    // checks the question text and clicks in the first box found only.
    static void ClickInOpenBox(const char* button) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = dynamic_cast<CMsgBox*>(TargetFromHandle(HandleFromWidget(widget)));
            if (box == nullptr) {
                continue;
            }
            EXPECT_TRUE(QTest::qWaitForWindowExposed(widget, 5000));
            widget->repaint();
            EXPECT_EQ(box->GetPaintManager().FindControl("msgtip")->GetText(),
                      "你确定要清除本列表中的文件吗？");
            QTest::mouseClick(widget, Qt::LeftButton, {}, Centre(box->GetPaintManager().FindControl(button)));
            return;
        }
        ADD_FAILURE() << "no question box";
    }

    std::string oldResourcePath;
};

// Every name must resolve in the real skin. After SetUp's fill, the folder label reads the default
// list and the list holds all three songs.
TEST_F(SongListViewSkinTest, TheSkinCarriesEveryControlTheListWorksWith) {
    for (const char* name : {"ListMusic", "FolderText", "SongTitle", "ProgressSlider", "musiclength", "play",
                             "pause", "prev", "next", "clear_file", "VolumeSlider"}) {
        EXPECT_NE(window->Find(name), nullptr) << name;
    }
    EXPECT_EQ(window->Find("FolderText")->GetText(), "默认列表");
    EXPECT_EQ(window->List()->GetCount(), 3);
}

// Restore picks item 1 from "id-1". The starts then go 1, 0 (double-click), 1, 2. The third next
// finds no item after 2, so there are four locations in all, and ID-2 is the last song saved.
TEST_F(SongListViewSkinTest, RestoreThenClicksStartAndStepThroughTheList) {
    window->songList.RestoreLastSong();
    EXPECT_EQ(window->List()->GetDbCurSel(), 1);
    EXPECT_EQ(static_cast<CProgressUI*>(window->Find("VolumeSlider")->GetInterface("Progress"))->GetValue(),
              35);

    DoubleClick(Item(0));
    Click(window->Find("next"));
    Click(window->Find("next"));
    Click(window->Find("next")); // on the last item: nothing more starts

    EXPECT_EQ(window->List()->GetDbCurSel(), 2);
    EXPECT_EQ(window->locations,
              (std::vector<std::string>{"/books/1.mp3", "/books/0.mp3", "/books/1.mp3", "/books/2.mp3"}));
    EXPECT_EQ(window->Find("SongTitle")->GetText(), "第三章");
    EXPECT_EQ(window->Find("musiclength")->GetText(), "正在定位文件...");
    EXPECT_TRUE(window->Find("play")->IsVisible());
    EXPECT_FALSE(window->Find("pause")->IsVisible());
    EXPECT_EQ(store.GetLastSongId(), "ID-2");
}

// Cancel leaves the three items and saves nothing. OK empties the list, saves once, and leaves the
// file without the first song's name.
TEST_F(SongListViewSkinTest, ClearAsksTheQuestionBoxFirst) {
    AnswerMessageBoxWith("btncancel");
    Click(window->Find("clear_file"));
    EXPECT_EQ(window->List()->GetCount(), 3);
    EXPECT_EQ(saves.Take(), 0);

    AnswerMessageBoxWith("btnok");
    Click(window->Find("clear_file"));
    EXPECT_EQ(window->List()->GetCount(), 0);
    EXPECT_EQ(saves.Take(), 1);
    EXPECT_EQ(ReadLibrary(folder.DataFile()).find("第一章"), std::string::npos);
}

} // namespace
