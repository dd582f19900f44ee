// The ActiveX host keeps its native widget inside the window, at its rectangle, visible
// only while the control and all its ancestors are, and deletes it with the control.
#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include "ControlTestWindow.h"
#include "ui/CActiveXUI.h"

namespace {

TEST(ActiveXHost, TheWidgetFollowsTheControl) {
    ControlTestWindow window(R"(
        <VerticalLayout name="root">
          <Control name="bar" height="50"/>
          <VerticalLayout name="panel"><ActiveX name="web"/></VerticalLayout>
        </VerticalLayout>)");
    auto* web = window.Find<CActiveXUI>("web");
    QPointer<QWidget> hosted = new QWidget;
    web->SetHostedWidget(hosted);
    window.Settle();
    EXPECT_EQ(hosted->parentWidget(), window.Widget());
    EXPECT_EQ(hosted->geometry(), QRect(0, 50, 400, 250));
    EXPECT_TRUE(hosted->isVisible());

    window.Find<CControlUI>("bar")->SetFixedHeight(80);
    window.Settle();
    EXPECT_EQ(hosted->geometry(), QRect(0, 80, 400, 220));

    auto* panel = window.Find<CContainerUI>("panel");
    panel->SetVisible(false);
    EXPECT_FALSE(hosted->isVisible());
    panel->SetVisible(true);
    window.Settle();
    EXPECT_TRUE(hosted->isVisible());
    web->SetVisible(false);
    EXPECT_FALSE(hosted->isVisible());

    // Replacing the widget deletes the old one; removing the control deletes the new one.
    QPointer<QWidget> replacement = new QWidget;
    web->SetHostedWidget(replacement);
    EXPECT_TRUE(hosted.isNull());
    window.Find<CContainerUI>("root")->Remove(panel);
    EXPECT_TRUE(replacement.isNull());
}

TEST(ActiveXHost, AWidgetGivenBeforeTheControlJoinsAWindowMovesInLater) {
    ControlTestWindow window(R"(<VerticalLayout name="root"/>)");
    auto* web = new CActiveXUI;
    QPointer<QWidget> hosted = new QWidget;
    web->SetHostedWidget(hosted);
    EXPECT_FALSE(hosted->isVisible());
    window.Find<CContainerUI>("root")->Add(web);
    window.Settle();
    EXPECT_EQ(hosted->parentWidget(), window.Widget());
    EXPECT_TRUE(hosted->isVisible());
    EXPECT_EQ(hosted->geometry(), QRect(0, 0, 400, 300));
}

} // namespace
