// Containers: the column, row and stack layouts, hit testing through the paint manager,
// ownership of children, visibility handed down, scrolling and partial painting.
#include <gtest/gtest.h>

#include <memory>

#include <QImage>
#include <QPainter>

#include "ControlTestWindow.h"
#include "QtTestApp.h"
#include "ui/CContainerUI.h"
#include "ui/CDialogBuilder.h"

namespace {

// Formats a rectangle as "left,top,right,bottom" so that EXPECT_EQ can compare RECTs and print
// readable coordinates when they differ.
std::string Describe(const RECT& rc) {
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom);
}

// Looks up a descendant by name through FindControl with a predicate; callers assert the result is
// non-null before using it.
CControlUI* Named(CControlUI* root, const std::string& name) {
    return root->FindControl([&](CControlUI* c) { return c->GetName() == name; }, UIFIND_ALL);
}

// Each case lays out the root over area and checks the listed children by name against their
// expected rectangles.
struct LayoutCase {
    const char* what;
    const char* xml;
    RECT area;
    std::vector<std::pair<const char*, RECT>> expected;
};

TEST(ContainerLayout, ChildrenGetTheirRectangles) {
    // Worked numbers. Column: a takes 50 and the other 200 splits into two shares of 100. Inset
    // case: the inner area is 10..90, a's padding gives 12,13 to 86 with bottom 13+20=33, and b
    // starts at 33 plus padding 5 plus childpadding 5, so 43. Row limits: a is capped at 50 and c
    // raised to 200, leaving 150 for b. Uneven: 100/3 is 33 remainder 1, so a gets 34. Float: pos
    // is offset from the area's corner (100,100), not the inset, and b follows a directly.
    const LayoutCase cases[] = {
        {"column: fixed then two shares",
         R"(<VerticalLayout><Control name="a" height="50"/><Control name="b"/><Control name="c"/></VerticalLayout>)",
         {0, 0, 100, 250},
         {{"a", {0, 0, 100, 50}}, {"b", {0, 50, 100, 150}}, {"c", {0, 150, 100, 250}}}},
        {"column: inset, padding and child padding",
         R"(<VerticalLayout inset="10,10,10,10" childpadding="5"><Control name="a" height="20" padding="2,3,4,5"/><Control name="b"/></VerticalLayout>)",
         {0, 0, 100, 100},
         {{"a", {12, 13, 86, 33}}, {"b", {10, 43, 90, 90}}}},
        {"column: a fixed width stays at the left",
         R"(<VerticalLayout><Control name="a" width="30" height="10"/></VerticalLayout>)",
         {0, 0, 100, 100},
         {{"a", {0, 0, 30, 10}}}},
        {"row: limits pin shares and the rest is shared again",
         R"(<HorizontalLayout><Control name="a" maxwidth="50"/><Control name="b"/><Control name="c" minwidth="200"/></HorizontalLayout>)",
         {0, 0, 400, 30},
         {{"a", {0, 0, 50, 30}}, {"b", {50, 0, 200, 30}}, {"c", {200, 0, 400, 30}}}},
        {"row: hidden children take no space and no child padding",
         R"(<HorizontalLayout childpadding="10"><Control name="a" width="50"/><Control name="h" width="80" visible="false"/><Control name="b"/></HorizontalLayout>)",
         {0, 0, 300, 30},
         {{"a", {0, 0, 50, 30}}, {"b", {60, 0, 300, 30}}}},
        {"row: uneven pixels go to the first shares",
         R"(<HorizontalLayout><Control name="a"/><Control name="b"/><Control name="c"/></HorizontalLayout>)",
         {0, 0, 100, 10},
         {{"a", {0, 0, 34, 10}}, {"b", {34, 0, 67, 10}}, {"c", {67, 0, 100, 10}}}},
        {"column: a float child sits at its pos, outside the flow",
         R"(<VerticalLayout inset="5,5,5,5"><Control name="a" height="40"/><Control name="f" float="true" pos="10,20,60,50"/><Control name="b" height="40"/></VerticalLayout>)",
         {100, 100, 300, 300},
         {{"a", {105, 105, 295, 145}}, {"f", {110, 120, 160, 150}}, {"b", {105, 145, 295, 185}}}},
        {"stack: every child over the whole area, fixed sizes at the top left",
         R"(<Container inset="1,1,1,1"><Control name="a"/><Control name="b" width="20" height="10"/></Container>)",
         {0, 0, 50, 50},
         {{"a", {1, 1, 49, 49}}, {"b", {1, 1, 21, 11}}}},
        {"nested: a row inside a column shares the column's width",
         R"(<VerticalLayout><HorizontalLayout height="20"><Control name="a" width="15"/><Control name="b"/></HorizontalLayout></VerticalLayout>)",
         {0, 0, 60, 60},
         {{"a", {0, 0, 15, 20}}, {"b", {15, 0, 60, 20}}}},
    };
    // Each case builds a fresh tree owned by a unique_ptr, and SetPos lays it out at once, so
    // GetPos can be read right after.
    for (const LayoutCase& c : cases) {
        CDialogBuilder builder;
        std::unique_ptr<CControlUI> root(builder.CreateFromText(c.xml));
        ASSERT_NE(root, nullptr) << c.what;
        root->SetPos(c.area);
        for (const auto& [name, rect] : c.expected) {
            CControlUI* child = Named(root.get(), name);
            ASSERT_NE(child, nullptr) << c.what << ": " << name;
            EXPECT_EQ(Describe(child->GetPos()), Describe(rect)) << c.what << ": " << name;
        }
    }
}

// A second SetPos must recompute the layout after a size or visibility change, rather than keep
// the first result.
TEST(ContainerLayout, ChangesAfterTheFirstLayoutAreLaidOutAgain) {
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> root(builder.CreateFromText(
        R"(<VerticalLayout><Control name="a" height="20"/><Control name="b"/></VerticalLayout>)"));
    root->SetPos(RECT{0, 0, 100, 100});
    CControlUI* a = Named(root.get(), "a");
    CControlUI* b = Named(root.get(), "b");
    a->SetFixedHeight(40);
    root->SetPos(RECT{0, 0, 100, 100});
    // a grew to 40, so b now spans 40..100.
    EXPECT_EQ(Describe(b->GetPos()), "0,40,100,100");
    a->SetVisible(false);
    root->SetPos(RECT{0, 0, 100, 100});
    // The hidden a takes no space, so b fills the whole column.
    EXPECT_EQ(Describe(b->GetPos()), "0,0,100,100");
}

TEST(ContainerHitTest, TheTopmostMouseTakingControlIsFound) {
    ControlTestWindow window(R"(
        <Container name="root">
          <HorizontalLayout name="row" height="100">
            <Control name="left" width="100"/>
            <Control name="ghost" width="100" mouse="false"/>
            <Control name="off" width="100" enabled="false"/>
          </HorizontalLayout>
          <Control name="over" float="true" pos="50,10,80,40"/>
          <VerticalLayout name="clip" float="true" pos="0,200,100,220">
            <Control name="tall" height="80"/>
          </VerticalLayout>
        </Container>)");
    // The row fills the first 100 pixels: left is 0..100, ghost 100..200 and off 200..300. The
    // float "clip" spans y 200..220, but its child "tall" is 80 high and reaches 280.
    CPaintManagerUI& manager = window.GetPaintManager();
    struct Case {
        POINT at;
        const char* expected;
    };
    const Case cases[] = {
        {{10, 50}, "left"},  // an ordinary child
        {{60, 20}, "over"},  // a float child lies over the flow
        {{150, 50}, "row"},  // mouse="false" lets the point fall to the parent
        {{250, 50}, "row"},  // so does a disabled child
        {{50, 210}, "tall"}, // a child inside its container
        {{50, 250}, "root"}, // the part of a child beyond its container's rectangle is not hit
    };
    for (const Case& c : cases) {
        CControlUI* found = manager.FindControl(c.at);
        ASSERT_NE(found, nullptr) << c.expected;
        EXPECT_EQ(found->GetName(), c.expected) << c.at.x << "," << c.at.y;
    }
    window.Find<CControlUI>("over")->SetVisible(false);
    window.Settle();
    // With "over" hidden and the layout settled, the same point falls through to "left" beneath
    // it.
    EXPECT_EQ(manager.FindControl(POINT{60, 20})->GetName(), "left");
}

TEST(ContainerOwnership, RemovedChildrenAreDeletedUnlessAutoDestroyIsOff) {
    EnsureTestApp();
    // alive counts live ProbeControl objects, so it shows which removals deleted their child.
    ProbeControl::alive = 0;
    {
        CVerticalLayoutUI layout;
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(layout.Add(new ProbeControl));
        }
        auto* first = static_cast<ProbeControl*>(layout.GetItemAt(0));
        EXPECT_TRUE(layout.Remove(first));
        EXPECT_EQ(ProbeControl::alive, 4);
        // Four children remain, so index 3 is the last. After that only indices 0..2 exist, and
        // the second RemoveAt(3) must fail.
        EXPECT_TRUE(layout.RemoveAt(3));
        EXPECT_FALSE(layout.RemoveAt(3));
        EXPECT_FALSE(layout.Remove(first)); // already gone, not found again
        EXPECT_EQ(ProbeControl::alive, 3);
        auto* kept = new ProbeControl;
        EXPECT_TRUE(layout.AddAt(kept, 1));
        EXPECT_EQ(layout.GetItemIndex(kept), 1);
        EXPECT_EQ(kept->GetParent(), &layout);
        // refused lives on the stack; a failed AddAt must leave it unparented, or the layout would
        // later delete stack memory.
        ProbeControl refused;
        EXPECT_FALSE(layout.AddAt(&refused, 9)); // out of range: stays the caller's
        EXPECT_EQ(refused.GetParent(), nullptr);
        EXPECT_EQ(layout.GetCount(), 4);
        EXPECT_EQ(layout.GetItemAt(4), nullptr);
        EXPECT_EQ(layout.GetItemAt(-1), nullptr);
    }
    // Destroying the layout deletes the four children it still owns, and refused has left scope
    // too, so none are alive.
    EXPECT_EQ(ProbeControl::alive, 0);

    ProbeControl::alive = 0;
    // survivor is on the stack, so the container must never delete it. With auto-destroy off,
    // RemoveAll and the container's own destruction only detach it.
    ProbeControl survivor;
    {
        CContainerUI container;
        container.SetAutoDestroy(false);
        container.Add(&survivor);
        container.RemoveAll();
        EXPECT_EQ(survivor.GetParent(), nullptr);
        container.Add(&survivor);
    }
    // The single live probe is survivor itself, and the container's destruction also cleared its
    // parent.
    EXPECT_EQ(ProbeControl::alive, 1);
    EXPECT_EQ(survivor.GetParent(), nullptr);
}

TEST(ContainerVisibility, HiddenAncestorsHideTheWholeSubtree) {
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> root(builder.CreateFromText(R"(
        <VerticalLayout><HorizontalLayout name="mid"><Control name="leaf"/><Control name="own" visible="false"/></HorizontalLayout></VerticalLayout>)"));
    auto* mid = Named(root.get(), "mid");
    auto* leaf = Named(root.get(), "leaf");
    auto* own = Named(root.get(), "own");
    // Hiding the root makes every descendant report not visible, even though their own flags were
    // never changed.
    root->SetVisible(false);
    EXPECT_FALSE(mid->IsVisible());
    EXPECT_FALSE(leaf->IsVisible());
    root->SetVisible(true);
    EXPECT_TRUE(leaf->IsVisible());
    // A child hidden by its own flag stays hidden when its ancestors become visible again.
    EXPECT_FALSE(own->IsVisible()); // hidden by itself, not by its parent

    // A child added to a hidden container starts hidden.
    mid->SetVisible(false);
    auto* added = new CControlUI;
    static_cast<CContainerUI*>(mid)->Add(added);
    EXPECT_FALSE(added->IsVisible());
    mid->SetVisible(true);
    EXPECT_TRUE(added->IsVisible());
}

// Ten rows of 50 make 500 pixels of content in a 200-pixel view, so the scroll range is 500 - 200
// = 300.
TEST(ContainerScroll, WheelThumbDragAndTrackPressMoveTheContent) {
    std::string rows;
    for (int i = 0; i < 10; ++i) {
        rows += "<Control name=\"r" + std::to_string(i) + "\" height=\"50\"/>";
    }
    ControlTestWindow window(R"(<VerticalLayout name="box" vscrollbar="true">)" + rows + "</VerticalLayout>",
                             200, 200);
    auto* box = window.Find<CContainerUI>("box");
    CControlUI* first = window.Find<CControlUI>("r0");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetScrollRange(), 300);
    // The bar takes its width from the rows.
    EXPECT_LT(first->GetPos().right, 200);

    window.Wheel(QPoint(50, 50), -120); // towards the user: down
    EXPECT_EQ(box->GetScrollPos(), 105);
    // Rows move opposite to the scroll position, so r0's top is the negated position.
    EXPECT_EQ(first->GetPos().top, -105);
    window.Wheel(QPoint(50, 50), 120 * 5);
    // Scrolling five notches up overshoots and clamps at 0.
    EXPECT_EQ(box->GetScrollPos(), 0);

    // The thumb starts at the top of the bar; drag it to the bottom.
    const QPoint thumb(196, 5);
    window.Press(thumb);
    window.Move(QPoint(196, 100));
    const int dragged = box->GetScrollPos();
    EXPECT_GT(dragged, 0);
    // Dragging far below the bar clamps the position at the range, 300.
    window.Move(QPoint(196, 400));
    window.Release(QPoint(196, 400));
    EXPECT_EQ(box->GetScrollPos(), 300);
    // At position 300, r9 (content 450..500) sits at 150..200 on screen, so y 190 hits it.
    EXPECT_EQ(window.GetPaintManager().FindControl(POINT{50, 190})->GetName(), "r9");

    // A press on the track above the thumb goes up a page.
    window.Click(QPoint(196, 5));
    EXPECT_EQ(box->GetScrollPos(), 100);
}

TEST(ContainerPaint, OnlyChildrenInTheDirtyRectangleArePainted) {
    EnsureTestApp();
    CVerticalLayoutUI column;
    std::vector<ProbeControl*> probes;
    for (int i = 0; i < 4; ++i) {
        probes.push_back(new ProbeControl);
        probes.back()->SetFixedHeight(25);
        column.Add(probes.back());
    }
    // Each probe is 25 high, so probe i spans y 25*i to 25*(i+1).
    column.SetPos(RECT{0, 0, 100, 100});
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // The dirty band 30..45 overlaps only probe 1 (25..50), so the others must not be painted.
    column.DoPaint(painter, RECT{0, 30, 100, 45});
    EXPECT_EQ(probes[0]->paints, 0);
    EXPECT_EQ(probes[1]->paints, 1);
    EXPECT_EQ(probes[2]->paints, 0);
    probes[3]->SetVisible(false);
    // paints is cumulative and probe 3 lay outside the first band, so any count above zero here
    // would come from painting a hidden child.
    column.DoPaint(painter, RECT{0, 0, 100, 100});
    EXPECT_EQ(probes[3]->paints, 0);
}

} // namespace
