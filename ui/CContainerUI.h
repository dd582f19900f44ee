#pragma once
// A control that holds others. The plain container stacks its children over the whole
// inset area; the two layouts below place them in a column or a row. Children are owned
// and deleted by their container (unless `autodestroy` is false).
#include "ui/CControlUI.h"

class CContainerUI : public CControlUI {
public:
    CContainerUI();
    ~CContainerUI() override;

    const char* GetClass() const override;         // "ContainerUI"
    void* GetInterface(const char* name) override; // "Container"

    int GetCount() const;
    CControlUI* GetItemAt(int index) const;      // null outside 0..count-1
    int GetItemIndex(CControlUI* control) const; // -1 if not a child
    virtual bool Add(CControlUI* control);
    virtual bool AddAt(CControlUI* control, int index);
    virtual bool Remove(CControlUI* control); // deletes it
    virtual bool RemoveAt(int index);
    virtual void RemoveAll();

    RECT GetInset() const { return inset; }
    void SetInset(RECT rc);
    int GetChildPadding() const { return childPadding; }
    void SetChildPadding(int value);
    bool IsAutoDestroy() const { return autoDestroy; }
    void SetAutoDestroy(bool value) { autoDestroy = value; }

    // Vertical scrolling for containers whose children are taller than they are.
    bool IsVScrollEnabled() const { return vScrollEnabled; }
    void EnableVScroll(bool value);
    int GetScrollPos() const { return scrollPos; }
    int GetScrollRange() const { return scrollRange; }
    virtual void SetScrollPos(int value);
    void LineUp();
    void LineDown();
    void PageUp();
    void PageDown();

    void SetManager(CPaintManagerUI* paintManager, CControlUI* parentControl, bool init = true) override;
    void SetPos(RECT rc) override;
    void SetVisible(bool value = true) override;
    void SetInternVisible(bool value = true) override;
    void SetAttribute(const char* name, const char* value) override;
    CControlUI* FindControl(const FindControlProc& proc, unsigned flags) override;
    void DoEvent(TEventUI& event) override;
    void DoPaint(QPainter& painter, const RECT& dirty) override;

protected:
    static constexpr int SCROLLBAR_WIDTH = 8;   // logical pixels, inside the inset
    static constexpr int MIN_THUMB_HEIGHT = 16; // logical pixels

    enum class LayoutKind {
        Stack,  // every child over the whole inset area
        Column, // top to bottom
        Row,    // left to right
    };
    // Lays the children out in `rc`; does nothing when neither the rectangle nor the
    // contents changed since the last time.
    void Arrange(RECT rc, LayoutKind kind);
    // Places float children at their `pos`, relative to this container.
    void SetFloatPos(int index);
    // The children worth painting or hit-testing: all of them here, the rows on screen
    // in a list. `last` is one past the end.
    virtual void VisibleItemRange(int& first, int& last) const;
    void PaintScrollBar(QPainter& painter);
    RECT ScrollBarRect() const; // empty when there is nothing to scroll
    RECT ScrollBarThumb() const;

    CStdValArray<CControlUI*> items;
    RECT inset;
    int childPadding = 0;
    bool autoDestroy = true;
    bool vScrollEnabled = false;
    int scrollPos = 0;   // pixels scrolled from the top
    int scrollRange = 0; // content height beyond the visible height
    int scrollLineSize = 35;
    bool draggingThumb = false;
    int dragOffset = 0; // pointer y minus the thumb's top while it is dragged

private:
    // Each child's rectangle before scrolling, index for index with `items`; hidden and
    // float children get an empty one. `contentHeight` receives the height they need.
    std::vector<RECT> PlaceChildren(const RECT& area, LayoutKind kind, int& contentHeight);
    void DetachChild(CControlUI* control);
};

class CVerticalLayoutUI : public CContainerUI {
public:
    const char* GetClass() const override;         // "VerticalLayoutUI"
    void* GetInterface(const char* name) override; // "VerticalLayout"
    void SetPos(RECT rc) override;
};

class CHorizontalLayoutUI : public CContainerUI {
public:
    const char* GetClass() const override;         // "HorizontalLayoutUI"
    void* GetInterface(const char* name) override; // "HorizontalLayout"
    void SetPos(RECT rc) override;
};
