#pragma once
// What the popup menu tests share: an owner window standing in for the main window, the
// test skins, and the popup opened on it, found and clicked through its own window.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <string>

#include "platform/Messages.h"
#include "platform/WindowOps.h"
#include "tests/ui/QtTestApp.h"
#include "ui/CControlUI.h"
#include "ui/CPaintManagerUI.h"

template <typename Owner, typename Popup> class PopupTestFixture : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureTestApp();
        oldResourcePath = CPaintManagerUI::GetResourcePath();
        CPaintManagerUI::SetResourcePath(std::string(ORVANE_TEST_DATA) + "/menus/");
        ASSERT_TRUE(owner.Create(nullptr, "", WS_VISIBLE, 0, 50, 50, 300, 200));
    }
    void TearDown() override {
        if (IsWindow(menu)) {
            DestroyWindow(menu);
        }
        SettleEvents();
        DestroyWindow(owner.GetHWND());
        CPaintManagerUI::SetResourcePath(oldResourcePath);
    }

    Popup* Menu() const { return dynamic_cast<Popup*>(TargetFromHandle(menu)); }
    QWidget* MenuWidget() const { return WidgetFromHandle(menu); }
    CControlUI* MenuControl(const char* name) const { return Menu()->GetPaintManager().FindControl(name); }

    void ClickMenuControl(const char* name) {
        MenuWidget()->repaint(); // lays the menu out
        CControlUI* control = MenuControl(name);
        ASSERT_NE(control, nullptr) << name;
        const RECT& pos = control->GetPos();
        QTest::mouseClick(MenuWidget(), Qt::LeftButton, {},
                          QPoint((pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2));
    }

    Owner owner;
    HWND menu = nullptr;
    std::string oldResourcePath;
};
