// What assistive technology sees of a built window through Qt's accessibility
// interfaces: the control tree with names, roles and states, the actions that click and
// activate, and the value of sliders. (Qt's offscreen platform never turns accessibility
// on, so the change events controls send are not observable here.)
#include <gtest/gtest.h>

#include <functional>

#include <QAccessible>
#include <QWidget>

#include "ControlTestWindow.h"
#include "ui/CLabelUI.h"
#include "ui/CListUI.h"
#include "ui/COptionUI.h"
#include "ui/CSliderUI.h"

namespace {

using Types = std::vector<std::string>;

// A layout with one of each role: a button named by text and one by tooltip, a hidden button, a
// grouped option (radio) and an ungrouped one (checkbox), a slider with step 5, and two rows where
// only the first has a menu.
const char* const SKIN = R"(
    <VerticalLayout name="main">
      <HorizontalLayout name="transport" height="40">
        <Button name="play" width="40" text="播放"/>
        <Button name="next" width="40" tooltip="下一首"/>
        <Button name="prev" width="40" visible="false"/>
        <Option name="tab" width="60" text="列表" group="tabs"/>
        <Option name="mute" width="60" text="静音"/>
        <Slider name="VolumeSlider" width="100" value="30" step="5"/>
        <Progress name="loaded" width="60" value="80"/>
      </HorizontalLayout>
      <Label name="SongTitle" height="20" text="第一首"/>
      <List name="ListMusic">
        <ListContainerElement height="35" menu="true"><Label name="songname" text="月亮代表我的心"/></ListContainerElement>
        <ListContainerElement height="35"><Label name="songname" text="甜蜜蜜"/></ListContainerElement>
      </List>
    </VerticalLayout>)";

// Depth-first search of the accessible tree.
QAccessibleInterface* FindByName(QAccessibleInterface* from, const QString& name) {
    // Returns the first match in pre-order, so with duplicate names the earliest one wins.
    if (from->text(QAccessible::Name) == name) {
        return from;
    }
    for (int i = 0; i < from->childCount(); ++i) {
        if (QAccessibleInterface* found = FindByName(from->child(i), name)) {
            return found;
        }
    }
    return nullptr;
}

class AccessibilityTest : public ::testing::Test {
protected:
    ControlTestWindow window{SKIN};
    QAccessibleInterface* top = nullptr;
    void SetUp() override {
        // The widget's interface is the top of the tree; its single child is the root layout.
        top = QAccessible::queryAccessibleInterface(window.Widget());
        ASSERT_NE(top, nullptr);
    }
    // A missing name fails the test but returns null, so callers ASSERT before using the result.
    QAccessibleInterface* Named(const char* name) {
        QAccessibleInterface* found = FindByName(top, QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

TEST_F(AccessibilityTest, TheTreeNamesItsControlsWithTheirRoles) {
    ASSERT_EQ(top->childCount(), 1);
    QAccessibleInterface* root = top->child(0);
    EXPECT_EQ(root->text(QAccessible::Name), "main");
    EXPECT_EQ(root->parent(), top);
    EXPECT_EQ(top->indexOfChild(root), 0);

    struct Case {
        const char* name; // text, else tooltip, else control name
        QAccessible::Role role;
    };
    const Case cases[] = {
        {"transport", QAccessible::Grouping}, {"播放", QAccessible::Button},
        {"下一首", QAccessible::Button},      {"列表", QAccessible::RadioButton},
        {"静音", QAccessible::CheckBox},      {"VolumeSlider", QAccessible::Slider},
        {"loaded", QAccessible::ProgressBar}, {"第一首", QAccessible::StaticText},
        {"ListMusic", QAccessible::List},     {"月亮代表我的心", QAccessible::ListItem},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* found = Named(c.name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->role(), c.role) << c.name;
        EXPECT_TRUE(found->isValid());
    }

    // Navigation agrees both ways, and childAt finds a control at its place on screen.
    QAccessibleInterface* play = Named("播放");
    QAccessibleInterface* transport = play->parent();
    EXPECT_EQ(transport, Named("transport"));
    EXPECT_EQ(transport->child(transport->indexOfChild(play)), play);
    // rect() is in global screen coordinates, hence the mapping of the control's window position
    // below.
    const QRect onScreen = play->rect();
    CControlUI* control = window.Find<CControlUI>("play");
    EXPECT_EQ(onScreen.topLeft(),
              window.Widget()->mapToGlobal(QPoint(control->GetPos().left, control->GetPos().top)));
    EXPECT_EQ(transport->childAt(onScreen.center().x(), onScreen.center().y()), play);

    QAccessibleInterface* list = Named("ListMusic");
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(list->indexOfChild(Named("甜蜜蜜")), 1);
}

TEST_F(AccessibilityTest, StatesFollowTheControls) {
    // With no text and no tooltip, the hidden button is found by its control name.
    EXPECT_TRUE(Named("prev")->state().invisible);
    EXPECT_FALSE(Named("播放")->state().invisible);
    window.Find<CControlUI>("play")->SetEnabled(false);
    EXPECT_TRUE(Named("播放")->state().disabled);

    QAccessibleInterface* mute = Named("静音");
    EXPECT_TRUE(mute->state().checkable);
    EXPECT_FALSE(mute->state().checked);
    window.Find<COptionUI>("mute")->Selected(true, false);
    EXPECT_TRUE(mute->state().checked);

    window.Find<CListUI>("ListMusic")->SelectItem(1);
    EXPECT_TRUE(Named("甜蜜蜜")->state().selected);
    EXPECT_FALSE(Named("月亮代表我的心")->state().selected);
}

TEST_F(AccessibilityTest, ActionsClickActivateAndOpenMenus) {
    QAccessibleActionInterface* press = Named("播放")->actionInterface();
    ASSERT_NE(press, nullptr);
    EXPECT_TRUE(press->actionNames().contains(QAccessibleActionInterface::pressAction()));
    press->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(window.Types(), Types{"click"});
    EXPECT_EQ(window.notes[0].sender, window.Find<CControlUI>("play"));

    // An option toggles as a click would, before the click is told.
    window.notes.clear();
    bool selectedDuringClick = false;
    window.onNotify = [&](TNotifyUI& msg) {
        if (msg.type == "click") {
            selectedDuringClick = static_cast<COptionUI*>(msg.sender)->IsSelected();
        }
    };
    // The ungrouped option acts as a checkbox, so it is driven by the toggle action.
    Named("静音")->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(selectedDuringClick);

    // A row's press activates it like a double click; its menu action asks for the menu.
    window.notes.clear();
    QAccessibleInterface* row = Named("月亮代表我的心");
    QAccessibleActionInterface* rowActions = row->actionInterface();
    ASSERT_NE(rowActions, nullptr);
    EXPECT_TRUE(rowActions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    rowActions->doAction(QAccessibleActionInterface::pressAction());
    rowActions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(window.Types(), (Types{"itemactivate", "menu"}));
    EXPECT_EQ(window.Find<CListUI>("ListMusic")->GetDbCurSel(), 0);
    // The second row lacks menu="true", so it offers no menu action.
    EXPECT_FALSE(Named("甜蜜蜜")->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));

    // Labels offer nothing to do.
    EXPECT_EQ(Named("第一首")->actionInterface(), nullptr);
}

TEST_F(AccessibilityTest, SlidersAndProgressBarsExposeTheirValues) {
    QAccessibleValueInterface* volume = Named("VolumeSlider")->valueInterface();
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->currentValue().toInt(), 30);
    EXPECT_EQ(volume->minimumValue().toInt(), 0);
    EXPECT_EQ(volume->maximumValue().toInt(), 100);
    EXPECT_EQ(volume->minimumStepSize().toInt(), 5);

    // Setting the value is told as a drag followed by a release.
    volume->setCurrentValue(40);
    EXPECT_EQ(window.Find<CSliderUI>("VolumeSlider")->GetValue(), 40);
    EXPECT_EQ(window.Types(), (Types{"valuechanging", "valuechanged"}));
    window.notes.clear();
    // The increase action moves by the step of 5: 40 becomes 45.
    Named("VolumeSlider")->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(volume->currentValue().toInt(), 45);

    // A progress bar is read-only.
    QAccessibleValueInterface* loaded = Named("loaded")->valueInterface();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->currentValue().toInt(), 80);
    window.notes.clear();
    // The set is ignored and no notification is sent.
    loaded->setCurrentValue(10);
    EXPECT_EQ(loaded->currentValue().toInt(), 80);
    EXPECT_TRUE(window.notes.empty());
    EXPECT_EQ(Named("播放")->valueInterface(), nullptr);
}

TEST_F(AccessibilityTest, ChangesShowAndDeletedControlsLeaveQtsCache) {
    QAccessibleInterface* title = Named("第一首");
    QAccessibleInterface* volume = Named("VolumeSlider");
    // Interfaces fetched earlier reflect later changes to their controls.
    window.Find<CControlUI>("SongTitle")->SetText("第二首");
    window.Find<CSliderUI>("VolumeSlider")->SetValue(70);
    EXPECT_EQ(title->text(QAccessible::Name), "第二首");
    EXPECT_EQ(volume->valueInterface()->currentValue().toInt(), 70);

    const QAccessible::Id rowId = QAccessible::uniqueId(Named("甜蜜蜜"));
    ASSERT_NE(QAccessible::accessibleInterface(rowId), nullptr);
    // Removing the row drops its interface from Qt's id cache.
    window.Find<CListUI>("ListMusic")->RemoveAt(1);
    EXPECT_EQ(QAccessible::accessibleInterface(rowId), nullptr);
    EXPECT_EQ(Named("ListMusic")->childCount(), 1);
}

} // namespace
