// The list: selection and activation by real clicks, the context menu of rows, indices
// kept right across removals, scrolling, the row looks, and the work done per added row.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>

#include "ControlTestWindow.h"
#include "ui/CLabelUI.h"
#include "ui/CListUI.h"

namespace {

using Types = std::vector<std::string>;

// A row as the track list builds it: icon and name labels in a horizontal layout.
CListContainerElementUI* MakeSongRow(const std::string& name, bool menu = true) {
    auto* row = new CListContainerElementUI;
    row->ApplyAttributeList(menu ? R"(height="35" menu="true")" : R"(height="35")");
    row->SetUserData("/music/" + name + ".mp3");
    auto* line = new CHorizontalLayoutUI;
    auto* icon = new CLabelUI;
    icon->ApplyAttributeList(
        R"(bkimage="file='MusicIcon_nor.png' xcentered='true' ycentered='true'" mouse="false" width="80")");
    auto* title = new CLabelUI;
    title->ApplyAttributeList(R"(name="songname" align="left" mouse="false" textcolor="#FF666666" font="2")");
    title->SetText(name);
    line->Add(icon);
    line->Add(title);
    row->Add(line);
    return row;
}

struct ListWindow {
    explicit ListWindow(int rows, const char* listAttributes = "")
        : window(std::string("<VerticalLayout><List name=\"list\" ") + listAttributes + "/></VerticalLayout>",
                 300, 350) {
        list = window.Find<CListUI>("list");
        for (int i = 0; i < rows; ++i) {
            list->Add(MakeSongRow("song" + std::to_string(i), i % 2 == 0));
        }
        window.Settle();
    }
    CListContainerElementUI* Row(int index) {
        return static_cast<CListContainerElementUI*>(list->GetItemAt(index));
    }

    ControlTestWindow window;
    CListUI* list = nullptr;
};

TEST(ListClick, SingleClickSelectsAndDoubleClickActivates) {
    ListWindow lw(5);
    CListContainerElementUI* row = lw.Row(2);
    lw.window.Click(CenterOf(row));
    EXPECT_EQ(lw.list->GetCurSel(), 2);
    EXPECT_EQ(lw.list->GetDbCurSel(), -1);
    ASSERT_EQ(lw.window.Types(), Types{"itemclick"});
    EXPECT_EQ(lw.window.notes[0].sender, row);

    lw.window.notes.clear();
    CListContainerElementUI* other = lw.Row(3);
    lw.window.DoubleClick(CenterOf(other));
    for (auto& n : lw.window.notes)
        fprintf(stderr, "NOTE %s\n", n.type.c_str());
    EXPECT_EQ(lw.list->GetDbCurSel(), 3);
    EXPECT_EQ(lw.list->GetCurSel(), 3);
    ASSERT_FALSE(lw.window.notes.empty());
    EXPECT_EQ(lw.window.notes.back().type, "itemactivate");
    EXPECT_EQ(lw.window.notes.back().sender, other);
    EXPECT_TRUE(other->IsActivated());
    EXPECT_FALSE(row->IsActivated());

    // The pointer makes the row under it hot, whichever of its children it is over.
    lw.window.Move(CenterOf(lw.Row(0)));
    EXPECT_TRUE(lw.Row(0)->IsHot());
    lw.window.Move(CenterOf(lw.Row(1)));
    EXPECT_FALSE(lw.Row(0)->IsHot());
    EXPECT_TRUE(lw.Row(1)->IsHot());
}

TEST(ListMenu, RightClickSendsMenuOnlyForMenuRows) {
    ListWindow lw(4); // even rows have menu="true"
    lw.window.RightClick(CenterOf(lw.Row(1)));
    EXPECT_TRUE(lw.window.notes.empty());
    lw.window.RightClick(CenterOf(lw.Row(2)));
    ASSERT_EQ(lw.window.Types(), Types{"menu"});
    EXPECT_EQ(lw.window.notes[0].sender, lw.Row(2));
    EXPECT_EQ(lw.list->GetCurSel(), -1);
}

TEST(ListIndices, RemovalKeepsSelectionAndActivationOnTheirItems) {
    struct Case {
        const char* what;
        int removed;
        int curSel, dbCurSel; // afterwards
    };
    // Before each removal: row 3 selected, row 5 activated.
    const Case cases[] = {
        {"before both", 1, 2, 4},           {"at the selection", 3, -1, 4}, {"between", 4, 3, 4},
        {"at the activated row", 5, 3, -1}, {"after both", 7, 3, 5},
    };
    for (const Case& c : cases) {
        ListWindow lw(9);
        lw.list->SelectItem(3);
        lw.list->SetDbCurSel(5);
        CControlUI* activated = lw.Row(5);
        EXPECT_TRUE(lw.list->RemoveAt(c.removed)) << c.what;
        EXPECT_EQ(lw.list->GetCurSel(), c.curSel) << c.what;
        EXPECT_EQ(lw.list->GetDbCurSel(), c.dbCurSel) << c.what;
        if (c.dbCurSel >= 0) {
            EXPECT_EQ(lw.list->GetItemAt(c.dbCurSel), activated) << c.what;
        }
        for (int i = 0; i < lw.list->GetCount(); ++i) {
            EXPECT_EQ(lw.Row(i)->GetIndex(), i) << c.what;
        }
        EXPECT_TRUE(lw.window.notes.empty()) << c.what;
    }
}

TEST(ListIndices, InsertionRemoveByPointerAndRemoveAll) {
    ListWindow lw(4);
    lw.list->SelectItem(1);
    lw.list->SetDbCurSel(2);
    CControlUI* selected = lw.Row(1);
    lw.list->AddAt(MakeSongRow("first"), 0);
    EXPECT_EQ(lw.list->GetCurSel(), 2);
    EXPECT_EQ(lw.list->GetItemAt(2), selected);
    EXPECT_EQ(lw.list->GetDbCurSel(), 3);
    EXPECT_TRUE(lw.list->Remove(selected));
    EXPECT_EQ(lw.list->GetCurSel(), -1);
    EXPECT_EQ(lw.list->GetDbCurSel(), 2);
    EXPECT_FALSE(lw.list->SelectItem(4));
    EXPECT_FALSE(lw.list->RemoveAt(4));
    EXPECT_EQ(lw.list->GetItemAt(4), nullptr);
    lw.list->RemoveAll();
    EXPECT_EQ(lw.list->GetCount(), 0);
    EXPECT_EQ(lw.list->GetDbCurSel(), -1);
    // The emptied list takes rows and clicks again.
    lw.list->Add(MakeSongRow("again"));
    lw.window.Settle();
    lw.window.Click(CenterOf(lw.Row(0)));
    EXPECT_EQ(lw.list->GetCurSel(), 0);
}

TEST(ListScroll, TheWheelOverARowsLabelScrollsTheList) {
    ListWindow lw(40);
    // A label that takes the mouse passes the wheel on to its row and the row to the list.
    auto* label = new CLabelUI;
    label->SetText("takes the mouse");
    static_cast<CContainerUI*>(lw.Row(0)->GetItemAt(0))->Add(label);
    lw.window.Settle();
    ASSERT_EQ(lw.window.GetPaintManager().FindControl(POINT{CenterOf(label).x(), CenterOf(label).y()}),
              label);
    lw.window.Wheel(CenterOf(label), -120);
    EXPECT_EQ(lw.list->GetScrollPos(), 105);
    lw.window.Settle();
    // The row now under the top is the fourth (its layout takes the mouse for it), and the
    // first has left the screen.
    EXPECT_EQ(lw.window.GetPaintManager().FindControl(POINT{200, 10})->GetParent(), lw.Row(3));
    EXPECT_EQ(lw.Row(0)->GetPos().bottom, 0);

    lw.list->EnsureVisible(39);
    lw.window.Settle();
    EXPECT_EQ(lw.list->GetScrollPos(), lw.list->GetScrollRange());
    EXPECT_EQ(lw.Row(39)->GetPos().bottom, 350);
}

TEST(ListKeys, ArrowsMoveTheSelectionAndReturnActivates) {
    ListWindow lw(3);
    lw.window.Click(CenterOf(lw.Row(0)));
    lw.window.notes.clear();
    QTest::keyClick(lw.window.Widget(), Qt::Key_Down);
    EXPECT_EQ(lw.list->GetCurSel(), 1);
    QTest::keyClick(lw.window.Widget(), Qt::Key_Return);
    EXPECT_EQ(lw.list->GetDbCurSel(), 1);
    EXPECT_EQ(lw.window.Types(), Types{"itemactivate"});
}

TEST(ListLooks, ActivatedRowUsesTheListsColours) {
    ListWindow lw(
        3,
        R"(itemactivatedbkcolor="#FF0000FF" itemactivatedtextcolor="#FFFF0000" itemselectedbkcolor="#FF00FF00")");
    lw.list->SetDbCurSel(1);
    lw.list->SelectItem(2);
    lw.window.Settle();
    const QImage image = lw.window.Widget()->grab().toImage();
    auto reddish = [&](CControlUI* row) {
        int count = 0;
        const RECT rc = row->GetPos();
        for (int y = rc.top; y < rc.bottom; ++y) {
            for (int x = rc.left + 80; x < rc.right; ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 150 && c.green() < 100 ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_EQ(image.pixelColor(lw.Row(1)->GetPos().left + 2, lw.Row(1)->GetPos().top + 2), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(lw.Row(2)->GetPos().left + 2, lw.Row(2)->GetPos().top + 2), QColor(0, 255, 0));
    EXPECT_GT(reddish(lw.Row(1)), 10); // the activated row's name is drawn in the activated colour
    EXPECT_EQ(reddish(lw.Row(2)), 0);  // the others keep their own text colour
}

// A row that counts how often it is laid out and painted.
class CountingRow : public CListContainerElementUI {
public:
    int layouts = 0;
    int paints = 0;
    void SetPos(RECT rc) override {
        ++layouts;
        CListContainerElementUI::SetPos(rc);
    }
    void DoPaint(QPainter& painter, const RECT& dirty) override {
        ++paints;
        CListContainerElementUI::DoPaint(painter, dirty);
    }
};

TEST(ListScale, AddingARowLaysOutAndPaintsOnlyWhatShows) {
    ListWindow lw(0);
    std::vector<CountingRow*> rows;
    for (int i = 0; i < 2000; ++i) {
        rows.push_back(new CountingRow);
        rows.back()->SetFixedHeight(35);
        lw.list->Add(rows.back());
    }
    lw.window.Settle();
    auto total = [&](int CountingRow::*field) {
        int sum = 0;
        for (CountingRow* row : rows) {
            sum += row->*field;
            row->*field = 0;
        }
        return sum;
    };
    // 350 pixels show ten rows of 35.
    EXPECT_LE(total(&CountingRow::layouts), 11);
    EXPECT_LE(total(&CountingRow::paints), 11);
    auto* added = new CountingRow;
    added->SetFixedHeight(35);
    lw.list->Add(added);
    lw.window.Settle();
    EXPECT_LE(total(&CountingRow::layouts), 11);
    EXPECT_LE(total(&CountingRow::paints), 11);
    EXPECT_EQ(lw.list->GetScrollRange(), 2001 * 35 - 350);

    // A row off screen that changes height moves the rows after it, and only they change.
    rows[1500]->SetFixedHeight(70);
    lw.list->EnsureVisible(1501);
    lw.window.Settle();
    EXPECT_EQ(rows[1501]->GetPos().bottom, 350);
    EXPECT_EQ(rows[1501]->GetPos().top - rows[1500]->GetPos().top, 70);
}

} // namespace
