// The paint manager: notifications (synchronous and queued), message filters, finding
// controls, fonts, images, and skin files from the folder and the archive.
#include <fstream>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <zip.h>

#include "QtTestApp.h"
#include "WindowTestSupport.h"
#include "platform/WindowOps.h"
#include "ui/CContainerUI.h"
#include "ui/CControlUI.h"

namespace {

// A 200 by 100 window whose 50-pixel row holds a button, a label that ignores the mouse, an
// invisible control and a floating badge at 10,10 to 30,30. The panel below holds two labels that
// share the name "inner", so name lookups must choose between duplicates.
const char* const LAYOUT = R"(<Window size="200,100">
  <VerticalLayout name="root">
    <HorizontalLayout name="row" height="50">
      <Button name="left" />
      <Label name="right" mouse="false" />
      <Control name="hidden" visible="false" />
      <Control name="badge" float="true" pos="10,10,30,30" />
    </HorizontalLayout>
    <Container name="panel"><Label name="inner" /><Label name="inner" /></Container>
  </VerticalLayout>
</Window>)";

// Each test gets a fresh, shown frame built from LAYOUT.
class PaintManager : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureTestApp();
        frame = std::make_unique<TestFrame>(LAYOUT);
        frame->CreateShown();
    }
    void TearDown() override {
        // The window is destroyed while the frame still exists. Flushing deferred deletes
        // afterwards removes objects scheduled with deleteLater before the next test builds its
        // own frame.
        DestroyWindow(frame->GetHWND());
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CPaintManagerUI& Manager() { return frame->GetPaintManager(); }
    CControlUI* Find(const char* name) { return Manager().FindControl(name); }
    // Lets the window's queued messages run.
    static void ProcessQueued() { QCoreApplication::sendPostedEvents(); }

    std::unique_ptr<TestFrame> frame;
};

// The last SendNotify argument picks queued delivery. Log entries read "type:sendername". A click
// and the synchronous send made inside its notifier appear at once. Queued ones appear only when
// posted events run, in the order they were queued: "first" before the click,
// "queued-from-notifier" during it, and "menuclick" after it.
TEST_F(PaintManager, AsynchronousNotificationsArriveAfterTheCallerReturnsInOrder) {
    std::vector<std::string>& log = frame->notifications;
    frame->onNotify = [this](TNotifyUI& msg) {
        if (msg.type == "click") {
            Manager().SendNotify(msg.sender, "queued-from-notifier", 0, 0, true);
            Manager().SendNotify(msg.sender, "sync-from-notifier");
        }
    };
    CControlUI* left = Find("left");
    Manager().SendNotify(left, "first", 0, 0, true);
    Manager().SendNotify(left, "click", 0, 0, false);
    // With a null sender, the entry has nothing after the colon.
    Manager().SendNotify(nullptr, "menuclick", 5001, 0, true); // no sender, as from a menu
    EXPECT_EQ(log, (std::vector<std::string>{"click:left", "sync-from-notifier:left"}));
    ProcessQueued();
    EXPECT_EQ(log, (std::vector<std::string>{"click:left", "sync-from-notifier:left", "first:left",
                                             "queued-from-notifier:left", "menuclick:"}));
}

// doomed and kept are the two "inner" labels. doomed is removed before the queue runs, so its
// itemclick is dropped. kept's itemclick (wParam 1) is delivered, and its notifier removes kept,
// so kept's still-queued "later" (wParam 2) is dropped as well.
TEST_F(PaintManager, QueuedNotificationsOfADeletedControlAreDropped) {
    auto* panel = static_cast<CContainerUI*>(Find("panel"));
    CControlUI* doomed = panel->GetItemAt(0);
    CControlUI* kept = panel->GetItemAt(1);
    Manager().SendNotify(doomed, "itemclick", 0, 0, true);
    Manager().SendNotify(kept, "itemclick", 1, 0, true);
    // A notifier that deletes a control drops what is still queued for it, too.
    frame->onNotify = [&](TNotifyUI& msg) {
        if (msg.wParam == 1) {
            panel->Remove(kept);
        }
    };
    Manager().SendNotify(kept, "later", 2, 0, true);
    panel->Remove(doomed);
    ProcessQueued();
    EXPECT_EQ(frame->notifications, (std::vector<std::string>{"itemclick:inner"}));
}

TEST_F(PaintManager, NotifiersAndFiltersMayRemoveThemselvesWhileCalled) {
    // One object serves as both notifier and filter, and each handler unregisters the object
    // during its first call.
    struct SelfRemoving : INotifyUI, IMessageFilterUI {
        CPaintManagerUI* manager = nullptr;
        int notified = 0;
        int filtered = 0;
        void Notify(TNotifyUI&) override {
            ++notified;
            manager->RemoveNotifier(this);
        }
        LRESULT MessageHandler(UINT, WPARAM, LPARAM, bool& handled) override {
            ++filtered;
            manager->RemoveMessageFilter(this);
            handled = true;
            return 9;
        }
    } observer;
    observer.manager = &Manager();
    EXPECT_TRUE(Manager().AddNotifier(&observer));
    // A second registration of the same notifier is refused.
    EXPECT_FALSE(Manager().AddNotifier(&observer)); // once only
    EXPECT_TRUE(Manager().AddMessageFilter(&observer));
    Manager().SendNotify(Find("left"), "click");
    // The second click no longer reaches the observer, which removed itself during the first.
    Manager().SendNotify(Find("left"), "click");
    EXPECT_EQ(observer.notified, 1);
    EXPECT_EQ(frame->notifications.size(), 2u); // the window's own notifier still hears both

    LRESULT result = 0;
    // The filter sets handled, so MessageHandler reports the message as handled and passes on the
    // filter's result of 9. Once the filter is gone, nothing handles WM_USER + 9.
    EXPECT_TRUE(Manager().MessageHandler(WM_USER + 9, 0, 0, result));
    EXPECT_EQ(result, 9);
    EXPECT_FALSE(Manager().MessageHandler(WM_USER + 9, 0, 0, result));
    EXPECT_EQ(observer.filtered, 1);
}

TEST_F(PaintManager, FindsControlsByNamePointAndWithinAParent) {
    EXPECT_EQ(Find("left")->GetClass(), std::string("ButtonUI"));
    EXPECT_EQ(Find("nothing"), nullptr);
    // By point: the topmost control that takes the mouse; hidden ones and `mouse="false"`
    // ones let it through to what lies under them.
    struct Case {
        POINT point;
        const char* name;
    };
    // Worked cases. (15,15) lies in the badge's 10..30 square, and the floating badge is above the
    // button. (60,40) is in the button's half of the row. (150,40) is in the label's half, but the
    // label ignores the mouse, so the row is found. (500,500) is outside the window, so nothing is
    // found.
    const Case cases[] = {
        {{15, 15}, "badge"}, {{60, 40}, "left"},    {{150, 40}, "row"},
        {{50, 80}, "inner"}, {{500, 500}, nullptr},
    };
    for (const Case& c : cases) {
        CControlUI* found = Manager().FindControl(c.point);
        // Compares names, using an empty string for no control, and prints the point when a case
        // fails.
        EXPECT_EQ(found ? found->GetName() : std::string(), c.name ? c.name : "")
            << c.point.x << "," << c.point.y;
    }
    CControlUI* panel = Find("panel");
    // With two children named "inner", the first child is returned.
    EXPECT_EQ(Manager().FindSubControlByName(panel, "inner"),
              static_cast<CContainerUI*>(panel)->GetItemAt(0));
    EXPECT_EQ(Manager().FindSubControlByName(panel, "left"), nullptr);
    // The index counts matches of the class, so 1 is the second label and 2 is past the end.
    EXPECT_EQ(Manager().FindSubControlByClass(panel, "LabelUI", 1),
              static_cast<CContainerUI*>(panel)->GetItemAt(1));
    EXPECT_EQ(Manager().FindSubControlByClass(panel, "LabelUI", 2), nullptr);

    // A renamed control is found by its new name once named again; a deleted one not at all.
    CControlUI* left = Find("left");
    left->SetName("renamed");
    // NameControl is called after SetName, so the manager's lookup uses the new name, and the old
    // name finds nothing.
    Manager().NameControl(left);
    EXPECT_EQ(Find("renamed"), left);
    EXPECT_EQ(Find("left"), nullptr);
    // Removing the control from its row also removes it from name lookup.
    static_cast<CContainerUI*>(Find("row"))->Remove(left);
    EXPECT_EQ(Find("renamed"), nullptr);
}

TEST_F(PaintManager, PaintsTheLayoutAndRepaintsOnlyWhatAControlInvalidates) {
    CControlUI* left = Find("left");
    // Colours are ARGB, so 0xFF0000FF is opaque blue. The button covers x = 50 and the label
    // covers x = 150.
    left->SetBkColor(0xFF0000FF);
    Find("right")->SetBkColor(0xFF00FF00);
    QWidget* widget = frame->Widget();
    QImage shot = widget->grab().toImage();
    EXPECT_EQ(shot.pixelColor(50, 25), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(150, 25), QColor(Qt::green));

    // Record the area of the next paint through a control that takes no part in it.
    struct DirtyProbe : CControlUI {
        std::vector<QRect>* seen = nullptr;
        // Converts the RECT, whose right and bottom are exclusive, into a QRect from inclusive
        // corners, so 0,0,100,50 becomes a 100 by 50 QRect.
        void DoPaint(QPainter&, const RECT& dirty) override {
            seen->push_back(QRect(QPoint(dirty.left, dirty.top), QPoint(dirty.right - 1, dirty.bottom - 1)));
        }
    };
    std::vector<QRect> dirtyAreas;
    auto* probe = new DirtyProbe;
    probe->seen = &dirtyAreas;
    probe->SetAttribute("float", "true");
    probe->SetAttribute("pos", "0,0,200,100"); // over the whole window, so every paint reaches it
    static_cast<CContainerUI*>(Find("root"))->Add(probe);
    // An immediate full repaint followed by clearing the list leaves only the areas painted after
    // the next invalidation.
    widget->repaint();
    dirtyAreas.clear();
    left->SetBkColor(0xFFFF0000);
    // Waits for the paint that follows the colour change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dirtyAreas.empty(); }));
    const RECT pos = left->GetPos();
    // The dirty area equals the button's own rectangle, not the whole window.
    EXPECT_EQ(dirtyAreas.back(), QRect(pos.left, pos.top, pos.right - pos.left, pos.bottom - pos.top));
    EXPECT_EQ(widget->grab().toImage().pixelColor(50, 25), QColor(Qt::red));
}

TEST_F(PaintManager, FontsById) {
    // The flags are bold, underline and italic, in that order, so this font is bold and italic.
    Manager().AddFont(1, "Noto Sans CJK SC", 16, true, false, true);
    const QFont font = Manager().GetFont(1);
    EXPECT_EQ(font.pixelSize(), 16);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    EXPECT_EQ(font.families().value(0), "Noto Sans CJK SC");
    EXPECT_TRUE(font.families().contains("WenQuanYi Micro Hei")); // the CJK fallback
    Manager().SetDefaultFont("", 14, false, true, false);
    // Unknown ids, such as 42 and -1, fall back to the default font set just above.
    EXPECT_EQ(Manager().GetFont(42).pixelSize(), 14);
    EXPECT_TRUE(Manager().GetFont(-1).underline());
}

// A skin folder and an archive made here, so that the two hold different versions.
class PaintManagerResources : public ::testing::Test {
protected:
    // The folder "skin" and the archive sit side by side in a temporary directory. outside.xml is
    // placed next to the folder so that path-escape attempts have a real target.
    void SetUp() override {
        EnsureTestApp();
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString() + "/skin";
        archive = dir.path().toStdString() + "/Skin.dll";
        std::filesystem::create_directories(folder + "/icons");
        Write(folder + "/both.xml", "folder version");
        Write(folder + "/only_folder.xml", "folder");
        Write(dir.path().toStdString() + "/outside.xml", "outside");
        WriteArchive({{"both.xml", "zip version"}, {"only_zip.xml", "zip"}, {"icons/Dot.svg", DotSvg()}});
        CPaintManagerUI::SetResourcePath(folder);
        // false loads the archive without caching, so each lookup reads the file again.
        CPaintManagerUI::SetResourceZip(archive, false);
    }
    void TearDown() override {
        // The resource settings are static, so they are cleared to keep them out of later tests.
        CPaintManagerUI::SetResourcePath("");
        CPaintManagerUI::SetResourceZip("", false);
    }
    // The ofstream temporary truncates the file and closes when the statement ends.
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    static std::string DotSvg() {
        std::ifstream file(ORVANE_TEST_DATA "/ui/skin/icons/dot.svg");
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    void WriteArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
        int error = 0;
        zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(zip, nullptr);
        for (const auto& [name, text] : entries) {
            // The source takes no ownership of the buffer. The strings live in `entries`, which
            // outlives zip_close.
            zip_source_t* source = zip_source_buffer(zip, text.data(), text.size(), 0);
            // ZIP_FL_OVERWRITE replaces an entry that has the same name.
            ASSERT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
        }
        ASSERT_EQ(zip_close(zip), 0); // the buffers are read here
    }
    static std::string Load(const std::string& name) {
        std::string bytes;
        return CPaintManagerUI::LoadResource(name, bytes) ? bytes : "<none>";
    }

    QTemporaryDir dir;
    std::string folder;
    std::string archive;
};

TEST_F(PaintManagerResources, TheFolderComesFirstThenTheArchive) {
    // The folder wins for both.xml. A leading "./" is ignored. Backslashes and case differences
    // still match "icons/Dot.svg". Any path that climbs out of the skin with ".." is refused, even
    // one that ends inside the temporary directory. An empty name finds nothing.
    const std::pair<std::string, std::string> cases[] = {
        {"both.xml", "folder version"},
        {"only_folder.xml", "folder"},
        {"only_zip.xml", "zip"},
        {"./only_zip.xml", "zip"},
        {"ICONS\\dot.svg", DotSvg()}, // Windows separators and letter case in the archive
        {"missing.xml", "<none>"},
        {"../outside.xml", "<none>"}, // nothing outside the skin
        {"icons/../../outside.xml", "<none>"},
        {"", "<none>"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(Load(name), expected) << name;
    }
    EXPECT_EQ(Load(dir.path().toStdString() + "/outside.xml"), "<none>"); // no absolute paths
    // The stored resource path gains a trailing slash.
    EXPECT_EQ(CPaintManagerUI::GetResourcePath(), folder + "/");
}

TEST_F(PaintManagerResources, ACachedArchiveIsReadOnceAndADamagedOneFindsNothing) {
    // With caching on, the archive is read once. The rewrite below therefore stays invisible until
    // SetResourceZip is called again without caching.
    CPaintManagerUI::SetResourceZip(archive, true);
    EXPECT_EQ(Load("only_zip.xml"), "zip");
    WriteArchive({{"only_zip.xml", "replaced"}});
    EXPECT_EQ(Load("only_zip.xml"), "zip");
    CPaintManagerUI::SetResourceZip(archive, false);
    EXPECT_EQ(Load("only_zip.xml"), "replaced");

    // A file that is not a zip makes archive lookups fail, but folder lookups still work.
    Write(archive, "this is not a zip archive at all");
    EXPECT_EQ(Load("only_zip.xml"), "<none>");
    EXPECT_EQ(Load("both.xml"), "folder version");

    // A relative archive name is resolved against the instance path, which ends in a slash.
    CPaintManagerUI::SetResourceZip("DefaultSkin.dll");
    EXPECT_EQ(CPaintManagerUI::GetResourceZip(), CPaintManagerUI::GetInstancePath() + "DefaultSkin.dll");
    EXPECT_EQ(CPaintManagerUI::GetInstancePath().back(), '/');
}

TEST_F(PaintManagerResources, ImagesComeFromTheSkinAtTheirSizeAndAreCached) {
    // A local frame, so the window is destroyed explicitly before the frame goes out of scope.
    TestFrame frame("<Window size=\"50,50\"><Control/></Window>");
    frame.CreateShown();
    CPaintManagerUI& manager = frame.GetPaintManager();
    const qreal ratio = frame.Widget()->devicePixelRatioF();

    const QPixmap natural = manager.GetImage("icons/Dot.svg");
    ASSERT_FALSE(natural.isNull());
    EXPECT_EQ(natural.deviceIndependentSize().toSize(), QSize(16, 12)); // the SVG's view box
    // A requested size is scaled by the device pixel ratio: at ratio 2, 32 by 24 yields a 64 by 48
    // pixmap. The same request returns the cached pixmap, so its cacheKey matches.
    const QPixmap sized = manager.GetImage("icons/Dot.svg", SIZE{32, 24});
    EXPECT_EQ(sized.size(), QSize(qRound(32 * ratio), qRound(24 * ratio)));
    EXPECT_EQ(sized.devicePixelRatio(), ratio);
    EXPECT_EQ(manager.GetImage("icons/Dot.svg", SIZE{32, 24}).cacheKey(), sized.cacheKey());

    QImage png(3, 5, QImage::Format_ARGB32);
    png.fill(Qt::red);
    ASSERT_TRUE(png.save(QString::fromStdString(folder + "/icons/red.png")));
    EXPECT_EQ(manager.GetImage("icons/red.png", SIZE{40, 40}).size(), QSize(3, 5)); // a PNG keeps its size
    EXPECT_TRUE(manager.GetImage("icons/missing.svg").isNull());
    // A truncated SVG loads as a null pixmap, the same as a missing file.
    Write(folder + "/icons/broken.svg", "<svg");
    EXPECT_TRUE(manager.GetImage("icons/broken.svg").isNull());
    DestroyWindow(frame.GetHWND());
}

} // namespace
