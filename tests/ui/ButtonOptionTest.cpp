// Buttons and options driven by real mouse and key events through the window widget.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "ControlTestWindow.h"
#include "ui/COptionUI.h"

namespace {

using Types = std::vector<std::string>;

const char* const BUTTONS = R"(
    <HorizontalLayout>
      <Button name="go" width="100" text="Go"/>
      <Button name="off" width="100" enabled="false"/>
      <Control name="outside"/>
    </HorizontalLayout>)";

// Each case presses at the first point of its path, moves through the rest and releases at the
// last, so a click should come only when the release lands back inside the button, whatever
// happened on the way.
TEST(ButtonClick, PressAndReleaseOverTheButtonClicks) {
    ControlTestWindow window(BUTTONS);
    auto* go = window.Find<CButtonUI>("go");
    const QPoint inside = CenterOf(go);
    const QPoint outside = CenterOf(window.Find<CControlUI>("outside"));
    struct Case {
        const char* what;
        std::vector<QPoint> path; // press at the first point, move through the rest, release at the last
        Types expected;
    };
    const Case cases[] = {
        {"click", {inside}, {"click"}},
        {"released outside", {inside, outside}, {}},
        {"left and came back", {inside, outside, inside}, {"click"}},
    };
    // The notes are cleared per case so that Types() reports only what this case produced.
    for (const Case& c : cases) {
        window.notes.clear();
        window.Press(c.path.front());
        // The pushed state is set by the press alone, before any movement.
        EXPECT_TRUE(go->IsPushed()) << c.what;
        for (size_t i = 1; i < c.path.size(); ++i) {
            window.Move(c.path[i]);
        }
        window.Release(c.path.back());
        // Release clears the pushed state even when it happens outside the button, as in the
        // second case.
        EXPECT_FALSE(go->IsPushed()) << c.what;
        EXPECT_EQ(window.Types(), c.expected) << c.what;
    }
    // Only the last case's notes are left here, since each case clears them, and every one of them
    // must come from the Go button.
    for (const RecordedNotify& note : window.notes) {
        EXPECT_EQ(note.sender, go);
    }
}

// The disabled button must give neither a notification nor a true Activate(). The hidden button
// must behave the same way.
TEST(ButtonClick, DisabledAndHiddenButtonsNeverClick) {
    ControlTestWindow window(BUTTONS);
    auto* off = window.Find<CButtonUI>("off");
    window.Click(CenterOf(off));
    EXPECT_FALSE(off->Activate());
    auto* go = window.Find<CButtonUI>("go");
    // The point is taken before hiding because a hidden child takes no space in a row, so its
    // rectangle would no longer describe where it was.
    const QPoint where = CenterOf(go);
    go->SetVisible(false);
    window.Click(where);
    EXPECT_FALSE(go->Activate());
    EXPECT_TRUE(window.notes.empty());

    // Disabled while held: the release clicks nothing.
    go->SetVisible(true);
    // The press happens while the button is enabled; disabling it before the release must cancel
    // the click.
    window.Press(where);
    go->SetEnabled(false);
    window.Release(where);
    EXPECT_TRUE(window.notes.empty());
}

TEST(ButtonClick, ReturnOnTheFocusedButtonClicks) {
    ControlTestWindow window(BUTTONS);
    auto* go = window.Find<CButtonUI>("go");
    // The mouse click gives the button focus, and the Return key below depends on that, hence the
    // ASSERT.
    window.Click(CenterOf(go));
    ASSERT_TRUE(go->IsFocused());
    window.notes.clear();
    // The key goes to the window widget, and the test expects it to reach the focused button as a
    // click.
    QTest::keyClick(window.Widget(), Qt::Key_Return);
    EXPECT_EQ(window.Types(), Types{"click"});
}

// "list" and "web" share the group "tabs", "other" is alone in "more" and starts selected, and
// "check" has no group, so it toggles freely.
const char* const OPTIONS = R"(
    <HorizontalLayout>
      <Option name="list" width="60" group="tabs" selected="true"/>
      <Option name="web" width="60" group="tabs"/>
      <Option name="other" width="60" group="more" selected="true"/>
      <Option name="check" width="60"/>
    </HorizontalLayout>)";

TEST(OptionClick, TheNewStateIsVisibleDuringTheClick) {
    ControlTestWindow window(OPTIONS);
    auto* check = window.Find<COptionUI>("check");
    std::vector<bool> seen;
    // The handler reads the option's selection from inside the click notification, so the recorded
    // values show whether the state changed before the notification was sent.
    window.onNotify = [&](TNotifyUI& msg) {
        if (msg.type == "click") {
            seen.push_back(static_cast<COptionUI*>(msg.sender)->IsSelected());
        }
    };
    window.Click(CenterOf(check));
    window.Click(CenterOf(check));
    // First click selects and second deselects the ungrouped option, and each notification already
    // sees its new state.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(check->IsSelected());
}

TEST(OptionGroup, SelectingOneDeselectsTheOthersOfItsGroupOnly) {
    ControlTestWindow window(OPTIONS);
    auto* list = window.Find<COptionUI>("list");
    auto* web = window.Find<COptionUI>("web");
    auto* other = window.Find<COptionUI>("other");
    ASSERT_TRUE(list->IsSelected());

    window.Click(CenterOf(web));
    EXPECT_TRUE(web->IsSelected());
    EXPECT_FALSE(list->IsSelected());
    // Selecting in "tabs" must not touch "other", which lives in the group "more".
    EXPECT_TRUE(other->IsSelected());
    // A grouped option clicked again stays selected.
    window.Click(CenterOf(web));
    EXPECT_TRUE(web->IsSelected());

    // Code selects silently, and the group still holds one.
    window.notes.clear();
    // Passing false as the second argument selects without a notification; the empty notes prove
    // it.
    list->Selected(true, false);
    EXPECT_FALSE(web->IsSelected());
    EXPECT_TRUE(window.notes.empty());

    // The same group name in another window is another group.
    ControlTestWindow second(OPTIONS);
    // Selecting "web" in the second window leaves "list" in the first window selected, so groups
    // are kept per window, not by name alone.
    second.Find<COptionUI>("web")->Selected(true);
    EXPECT_TRUE(list->IsSelected());
}

TEST(OptionGroup, TwoSelectedInTheLayoutLeaveOne) {
    ControlTestWindow window(R"(
        <HorizontalLayout>
          <Option name="a" group="g" selected="true"/>
          <Option name="b" group="g" selected="true"/>
        </HorizontalLayout>)");
    // Adding the two flags as ints counts the selected options; which of the two survives is not
    // checked.
    const int selected =
        int(window.Find<COptionUI>("a")->IsSelected()) + int(window.Find<COptionUI>("b")->IsSelected());
    EXPECT_EQ(selected, 1);
}

} // namespace
