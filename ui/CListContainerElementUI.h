#pragma once
#include "ui/CContainerUI.h"

class CListUI;

// One row of a CListUI. A single click selects it and sends "itemclick"; a double click
// makes it the activated item and sends "itemactivate"; a right click sends "menu" with
// the element as sender when its `menu` attribute is true. Its background shows the
// list's hot, selected and activated colours, and its labels use the list's activated
// text colour while it is the activated row.
class CListContainerElementUI : public CHorizontalLayoutUI {
public:
    const char* GetClass() const override;         // "ListContainerElementUI"
    void* GetInterface(const char* name) override; // "ListItem"
    CListUI* GetOwner() const { return owner; }
    void SetOwner(CListUI* list) { owner = list; }
    int GetIndex() const { return index; }
    void SetIndex(int value) { index = value; }
    bool IsSelected() const;
    bool Select(bool value = true); // selects it in its list, sends "itemclick"
    bool IsActivated() const;
    bool Activate() override; // activates it in its list, sends "itemactivate"
    bool IsHot() const { return hot; }
    void DoEvent(TEventUI& event) override;
    void PaintBkColor(QPainter& painter) override;

protected:
    uint32_t TextColorOverride() const override;

private:
    CListUI* owner = nullptr;
    int index = -1;
    bool hot = false;
};
