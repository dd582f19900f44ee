// The import's progress dialog: its texts and bar for the worker's messages, its closing,
// and the note it keeps up for a while about files it could not import.
#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <string>

#include "SongListViewFixture.h"
#include "library/CImportLocalFilePrgDlg.h"
#include "ui/CProgressUI.h"
#include "windows/WindowProtocol.h"

namespace {

// Each test gets its own dialog. The skin path is static state of CPaintManagerUI, so it is saved
// here and put back in TearDown for later tests.
class ImportProgressDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureListTestApp();
        oldResourcePath = CPaintManagerUI::GetResourcePath();
        UseSkin(std::string(ORVANE_TEST_DATA) + "/import/"); // a bar that counts to 1000
    }
    void TearDown() override {
        // Tests that close the dialog themselves leave no window to destroy.
        if (IsWindow(dialog)) {
            DestroyWindow(dialog);
        }
        CPaintManagerUI::SetResourcePath(oldResourcePath);
    }
    static void UseSkin(const std::string& folder) { CPaintManagerUI::SetResourcePath(folder); }

    void Open() {
        auto* window = new CImportLocalFilePrgDlg();
        window->SetSkinPath(CImportLocalFilePrgDlg::SKIN_FILE);
        dialog = window->Create(nullptr, "", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, 0);
        ASSERT_TRUE(IsWindow(dialog));
    }
    CControlUI* Control(const char* name) {
        // Controls are found by name through the paint manager of the window object behind the
        // handle.
        return static_cast<CWindowWnd*>(TargetFromHandle(dialog))->GetPaintManager().FindControl(name);
    }
    std::string Text() { return Control("PrgText")->GetText(); }
    CProgressUI* Bar() { return static_cast<CProgressUI*>(Control("PrgControl")->GetInterface("Progress")); }

    HWND dialog = nullptr;
    std::string oldResourcePath;
};

TEST_F(ImportProgressDlgTest, CountsFromOneOverTheTotal) {
    Open();
    EXPECT_EQ(Text(), "scanning");
    // WM_IMPORT_TOTAL carries the total in wParam; the text counts from 1 at once while the bar
    // stays at 0.
    SendMessage(dialog, WM_IMPORT_TOTAL, 7, 0);
    EXPECT_EQ(Text(), "1 / 7");
    EXPECT_EQ(Bar()->GetValue(), 0);
    SendMessage(dialog, WM_IMPORT_PROGRESS, 3, 0);
    EXPECT_EQ(Text(), "3 / 7");
    SendMessage(dialog, WM_IMPORT_PROGRESS, 7, 0);
    EXPECT_EQ(Text(), "7 / 7");
}

TEST_F(ImportProgressDlgTest, TheBarIsScaledToItsMaximum) {
    struct Case {
        int maximum;
        WPARAM total;
        WPARAM done;
        int value;
    };
    // The expected value is done x maximum / total, truncated: 3 x 1000 / 7 = 428.57 gives 428,
    // and 1 x 1000 / 3000 gives 0. The last case's product, 5000000000, shows the scaling must not
    // overflow 32 bits.
    const Case cases[] = {
        {1000, 7, 3, 428},
        {1000, 7, 7, 1000},
        {1000, 3000, 1, 0},
        {1000000, 5000, 2500, 500000},
        {1000000, 5000, 5000, 1000000}, // 5000 x 1000000 does not fit 32 bits
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.done << " of " << c.total << " to " << c.maximum);
        Bar()->SetMaxValue(c.maximum);
        SendMessage(dialog, WM_IMPORT_TOTAL, c.total, 0);
        SendMessage(dialog, WM_IMPORT_PROGRESS, c.done, 0);
        EXPECT_EQ(Bar()->GetValue(), c.value);
    }
}

TEST_F(ImportProgressDlgTest, AnEmptyFolderReadsOneOfNoneAndTheWorkersCloseEndsIt) {
    Open();
    SendMessage(dialog, WM_IMPORT_TOTAL, 0, 0);
    EXPECT_EQ(Text(), "1 / 0");
    // Posting rather than sending puts the close through the queue as the worker's close arrives.
    PostMessage(dialog, WM_CLOSE, 0, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(ImportProgressDlgTest, FilesLeftOutAreNamedAndTheNoteStaysReadable) {
    Open();
    // lParam carries the number of skipped files, which adds the note to the text and a tooltip.
    SendMessage(dialog, WM_IMPORT_TOTAL, 4, 2);
    EXPECT_EQ(Text(), "1 / 4，跳过 2 个无法导入的文件");
    EXPECT_FALSE(Control("PrgText")->GetToolTip().empty());
    SendMessage(dialog, WM_IMPORT_PROGRESS, 4, 0);
    EXPECT_EQ(Text(), "4 / 4，跳过 2 个无法导入的文件");

    QElapsedTimer clock;
    clock.start();
    PostMessage(dialog, WM_CLOSE, 0, 0);
    QCoreApplication::processEvents();
    // With skipped files the close is held back, so the window outlives the first event pass.
    EXPECT_TRUE(IsWindow(dialog)) << "closed before the note could be read";
    // Polls for up to 10 s, in 50 ms passes, until the delayed close lands.
    while (IsWindow(dialog) && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_FALSE(IsWindow(dialog));
    // Window timers may fire up to 5% early.
    EXPECT_GE(clock.elapsed(), CImportLocalFilePrgDlg::SKIPPED_NOTE_MS * 9 / 10);
}

TEST_F(ImportProgressDlgTest, TheProgramsDialogShowsTheCount) {
    // Switches to the real skin from the source tree, checking its controls have the names the
    // dialog uses.
    UseSkin(std::string(ORVANE_SOURCE_DIR) + "/skin/");
    Open();
    ASSERT_NE(Control("PrgText"), nullptr);
    ASSERT_NE(Control("PrgControl"), nullptr);
    SendMessage(dialog, WM_IMPORT_TOTAL, 2, 0);
    SendMessage(dialog, WM_IMPORT_PROGRESS, 2, 0);
    EXPECT_EQ(Text(), "2 / 2");
    EXPECT_EQ(Bar()->GetValue(), Bar()->GetMaxValue());
}

} // namespace
