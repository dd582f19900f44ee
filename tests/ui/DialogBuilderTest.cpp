// Building control trees from layout text and files: every tag, the window's attributes
// and fonts, attributes in document order, unknown tags, and input it must refuse.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "QtTestApp.h"
#include "ui/CContainerUI.h"
#include "ui/CControlUI.h"
#include "ui/CDialogBuilder.h"
#include "ui/CPaintManagerUI.h"

namespace {

// Records the attributes it is given, in order.
class AttributeLog : public CControlUI {
public:
    // The log is held by reference, so the vector passed in must outlive this control. Callback
    // hands it its own member.
    explicit AttributeLog(std::vector<std::string>& log) : log(log) {}
    void SetAttribute(const char* name, const char* value) override {
        log.push_back(std::string(name) + "=" + value);
        CControlUI::SetAttribute(name, value);
    }

private:
    std::vector<std::string>& log;
};

class Callback : public IDialogBuilderCallback {
public:
    CControlUI* CreateControl(const char* className) override {
        asked.push_back(className);
        // Each name is recorded in `asked` first. Only "Custom" becomes a control, and nullptr
        // tells the builder that any other name cannot be made here.
        return std::string(className) == "Custom" ? new AttributeLog(attributes) : nullptr;
    }
    std::vector<std::string> asked;
    std::vector<std::string> attributes;
};

class DialogBuilder : public ::testing::Test {
protected:
    void SetUp() override { EnsureTestApp(); }
    // Wraps the builder's result, so each test owns and frees the root and its tree. A failed
    // build leaves the pointer empty.
    std::unique_ptr<CControlUI> Build(const std::string& xml, IDialogBuilderCallback* callback = nullptr,
                                      CPaintManagerUI* manager = nullptr) {
        return std::unique_ptr<CControlUI>(builder.CreateFromText(xml, callback, manager));
    }
    static CContainerUI* AsContainer(CControlUI* control) {
        // GetInterface("Container") returns the control viewed as a container. The static_cast
        // assumes the caller passes a control that is one.
        return static_cast<CContainerUI*>(control->GetInterface("Container"));
    }
    CDialogBuilder builder;
};

TEST_F(DialogBuilder, EveryTagMakesItsControl) {
    // Each pair maps a tag to the class name GetClass must report for the control built from it.
    const std::pair<const char*, const char*> tags[] = {
        {"Control", "ControlUI"},
        {"Container", "ContainerUI"},
        {"VerticalLayout", "VerticalLayoutUI"},
        {"HorizontalLayout", "HorizontalLayoutUI"},
        {"Label", "LabelUI"},
        {"Button", "ButtonUI"},
        {"Option", "OptionUI"},
        {"Progress", "ProgressUI"},
        {"Slider", "SliderUI"},
        {"List", "ListUI"},
        {"ListContainerElement", "ListContainerElementUI"},
        {"ActiveX", "ActiveXUI"},
    };
    for (const auto& [tag, className] : tags) {
        // Each tag is wrapped in its own Window. The returned root is the tag's control itself,
        // not an object for the Window.
        const auto control = Build(std::string("<Window><") + tag + " name=\"x\" /></Window>");
        ASSERT_NE(control, nullptr) << tag;
        EXPECT_STREQ(control->GetClass(), className) << tag;
        EXPECT_EQ(control->GetName(), "x") << tag;
    }
}

TEST_F(DialogBuilder, WindowAttributesAndFontsGoToTheManager) {
    CPaintManagerUI manager;
    const auto root = Build(R"(<?xml version="1.0" encoding="utf-8"?>
        <Window size="960,640" caption="0,0,0,56" roundcorner="10,12" mininfo="800,560"
                defaultfontcolor="#FF112233" disabledfontcolor="0x80445566">
          <Font id="0" name="WenQuanYi Micro Hei" size="13" default="true" />
          <Font id="1" name="Noto Sans CJK SC" size="16" bold="true" underline="true" />
          <VerticalLayout name="root" />
        </Window>)",
                            nullptr, &manager);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "root");
    // The "cx,cy" attributes land in the manager's sizes: size becomes the initial size, mininfo
    // the minimum, and roundcorner the corner radii.
    EXPECT_EQ((std::array{manager.GetInitSize().cx, manager.GetInitSize().cy}), (std::array{960, 640}));
    EXPECT_EQ((std::array{manager.GetMinInfo().cx, manager.GetMinInfo().cy}), (std::array{800, 560}));
    EXPECT_EQ((std::array{manager.GetRoundCorner().cx, manager.GetRoundCorner().cy}), (std::array{10, 12}));
    const RECT caption = manager.GetCaptionRect();
    EXPECT_EQ((std::array{caption.left, caption.top, caption.right, caption.bottom}),
              (std::array{0, 0, 0, 56}));
    EXPECT_EQ(manager.GetDefaultTextColor(), 0xFF112233u);
    // The colour is given as 0x80445566, with alpha 0x80, and is read as written, just like the
    // "#FF112233" form above it.
    EXPECT_EQ(manager.GetDefaultDisabledColor(), 0x80445566u);
    EXPECT_EQ(manager.GetFont(1).pixelSize(), 16);
    EXPECT_TRUE(manager.GetFont(1).bold());
    EXPECT_TRUE(manager.GetFont(1).underline());
    EXPECT_EQ(manager.GetFont(1).families().value(0), "Noto Sans CJK SC");
    // Font id 7 has no Font element, so it resolves to the one marked default: id 0, size 13.
    EXPECT_EQ(manager.GetFont(7).pixelSize(), 13); // unknown ids get the default font
    EXPECT_EQ(manager.GetFont(7).families().value(0), "WenQuanYi Micro Hei");
}

TEST_F(DialogBuilder, MalformedWindowValuesAreIgnored) {
    CPaintManagerUI manager;
    // Set first so the test can show that roundcorner="10", which gives one number instead of two,
    // leaves 4,4 unchanged.
    manager.SetRoundCorner(4, 4);
    const auto root =
        Build(R"(<Window size="abc" roundcorner="10" caption="1,2,3,4,5" defaultfontcolor="#XYZ">
          <Font id="x" size="-3" /><Font id="2" size="huge" />
          <Control /></Window>)",
              nullptr, &manager);
    ASSERT_NE(root, nullptr);
    // Each malformed value is dropped without failing the build. "abc" leaves the initial width at
    // 0, the five-part caption leaves bottom at 0, and "#XYZ" leaves opaque black as the default
    // text colour.
    EXPECT_EQ(manager.GetInitSize().cx, 0);
    EXPECT_EQ(manager.GetRoundCorner().cx, 4);
    EXPECT_EQ(manager.GetCaptionRect().bottom, 0);
    EXPECT_EQ(manager.GetDefaultTextColor(), 0xFF000000u);
    // A Font whose size cannot be read as a number still yields a font with a positive pixel size.
    EXPECT_GT(manager.GetFont(2).pixelSize(), 0);
}

TEST_F(DialogBuilder, ChildrenAndAttributesKeepDocumentOrder) {
    Callback callback;
    const auto root = Build(R"(<VerticalLayout name="root">
          <Custom name="first" width="10" pos="0,0,30,40" text="一" />
          <Unknown name="skipped"><Label name="lost" /></Unknown>
          <Label name="second" />
          <Button name="third"><Label name="not-a-container-child" /></Button>
        </VerticalLayout>)",
                            &callback);
    ASSERT_NE(root, nullptr);
    // There are three children, not five. Unknown is dropped together with the Label inside it,
    // and the Label nested in the Button is not a child of the layout.
    CContainerUI* container = AsContainer(root.get());
    ASSERT_EQ(container->GetCount(), 3);
    EXPECT_EQ(container->GetItemAt(0)->GetName(), "first");
    EXPECT_EQ(container->GetItemAt(1)->GetName(), "second");
    EXPECT_EQ(container->GetItemAt(2)->GetName(), "third");
    EXPECT_EQ(container->GetItemAt(0)->GetParent(), root.get());
    // The callback is also asked about Unknown, but only Custom's attributes are recorded, in the
    // order they were written.
    EXPECT_EQ(callback.attributes,
              (std::vector<std::string>{"name=first", "width=10", "pos=0,0,30,40", "text=一"}));
    EXPECT_EQ(callback.asked, (std::vector<std::string>{"Custom", "Unknown"}));
    // width="10" is applied first, then pos="0,0,30,40" sets the fixed width to 30 - 0 = 30.
    EXPECT_EQ(container->GetItemAt(0)->GetFixedWidth(), 30); // the later attribute wins

    // Without a callback an unknown element is skipped with everything inside it.
    const auto plain = Build("<HorizontalLayout><Custom/><Label name=\"only\"/></HorizontalLayout>");
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(AsContainer(plain.get())->GetCount(), 1);
    EXPECT_EQ(AsContainer(plain.get())->GetItemAt(0)->GetName(), "only");
}

TEST_F(DialogBuilder, AddsTheTreeToAGivenParent) {
    const auto list = Build("<List name=\"list\" />");
    // The fourth argument is a parent. The built row becomes the list's item 0 and is also
    // returned, while the list keeps it.
    CControlUI* row =
        builder.CreateFromText("<ListContainerElement name=\"row\" />", nullptr, nullptr, list.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(AsContainer(list.get())->GetItemAt(0), row);
    const auto label = Build("<Label />");
    // A Label takes no children, so building into it fails and returns nullptr.
    EXPECT_EQ(builder.CreateFromText("<Label name=\"orphan\" />", nullptr, nullptr, label.get()), nullptr);
}

TEST_F(DialogBuilder, RefusesWhatCannotBeBuilt) {
    std::string deep;
    // 5000 levels of Container are well formed, but the builder must refuse them for depth alone.
    for (int i = 0; i < 5000; ++i) {
        deep += "<Container>";
    }
    for (int i = 0; i < 5000; ++i) {
        deep += "</Container>";
    }
    std::string shallow = "<Window>";
    // 40 levels inside a Window is a depth that must still build.
    for (int i = 0; i < 40; ++i) {
        shallow += "<Container>";
    }
    for (int i = 0; i < 40; ++i) {
        shallow += "</Container>";
    }
    shallow += "</Window>";
    const std::pair<std::string, bool> cases[] = {
        {"", false},
        {"<?xml version=\"1.0\"?>", false},        // no root element
        {"<Window><Label></Window>", false},       // not well formed
        {"<Window><Unknown/></Window>", false},    // nothing the toolkit can make
        {"<Window size=\"1,1\"></Window>", false}, // no control at all
        {deep, false},                             // well formed, but nested past any layout's need
        {shallow, true},
        {"<Window><!-- <a><b><c> --><Label text=\"1 &gt; 0 > -1\" /></Window>", true},
    };
    for (const auto& [xml, builds] : cases) {
        // Only the first 60 characters are printed, so a failure on the deep case stays readable.
        EXPECT_EQ(Build(xml) != nullptr, builds) << xml.substr(0, 60);
    }
}

TEST_F(DialogBuilder, CreateReadsTheLayoutFromTheSkin) {
    // Create resolves file names against the process-wide resource path. The path is set first and
    // cleared as soon as both calls return, before any assertion can end the test early.
    CPaintManagerUI::SetResourcePath(ORVANE_TEST_DATA "/ui/skin");
    CPaintManagerUI manager;
    std::unique_ptr<CControlUI> root(builder.Create("dialog.xml", nullptr, nullptr, &manager));
    std::unique_ptr<CControlUI> missing(builder.Create("missing.xml", nullptr, nullptr, &manager));
    CPaintManagerUI::SetResourcePath("");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(root->GetName(), "root");
    EXPECT_EQ(manager.GetInitSize().cx, 240);
    CControlUI* list =
        root->FindControl([](CControlUI* c) { return c->GetName() == "ListMusic"; }, UIFIND_ALL);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(AsContainer(list)->GetCount(), 2);
}

} // namespace
