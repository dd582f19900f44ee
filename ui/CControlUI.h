#pragma once
// The base of every control: a rectangle in its window's client area with a name, text,
// colours, images and user data, drawn with QPainter by its paint manager. Layout files
// set every member below through SetAttribute; see skin/README.md for the attributes.
#include <cstdint>
#include <functional>

#include "ui/UIBase.h"

class QPainter;
class QAccessibleInterface;

// How a skin names an image: "file.png" or "file='file.svg' xcentered='true'
// ycentered='true' dest='l,t,r,b'". The file is looked up through the paint manager.
struct TImageInfoUI {
    CStdString file;
    bool xCentered = false;
    bool yCentered = false;
    bool hasDest = false;
    RECT dest; // relative to the control's top-left corner
    static TImageInfoUI Parse(const CStdString& description);
};

// Text alignment flags for the `align` attribute.
enum : unsigned {
    UI_ALIGN_LEFT = 0x1,
    UI_ALIGN_CENTER = 0x2,
    UI_ALIGN_RIGHT = 0x4,
    UI_ALIGN_TOP = 0x8,
    UI_ALIGN_VCENTER = 0x10,
    UI_ALIGN_BOTTOM = 0x20,
    UI_ALIGN_SINGLELINE = 0x40,
    UI_ALIGN_END_ELLIPSIS = 0x80,
};

// FindControl walks the tree with a predicate; the flags choose which controls count.
enum : unsigned {
    UIFIND_ALL = 0x0,
    UIFIND_VISIBLE = 0x1,
    UIFIND_ENABLED = 0x2,
    // Only controls that take the mouse (`mouse` not false). The predicate is then a
    // point test: a container it rejects is not searched, since its children are clipped
    // to it, and only the part of a list on screen is searched.
    UIFIND_HITTEST = 0x4,
    UIFIND_TOP_FIRST = 0x8, // children before their parent, last child first
};
using FindControlProc = std::function<bool(CControlUI*)>;

class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    virtual const char* GetClass() const;         // "ControlUI"
    virtual void* GetInterface(const char* name); // "Control" gives this

    CStdString GetName() const { return name; }
    void SetName(const CStdString& value) { name = value; }
    virtual CStdString GetText() const { return text; }
    virtual void SetText(const CStdString& value);
    CStdString GetToolTip() const { return toolTip; }
    void SetToolTip(const CStdString& value) { toolTip = value; }
    CStdString GetUserData() const { return userData; }
    void SetUserData(const CStdString& value) { userData = value; }
    UINT_PTR GetTag() const { return tag; }
    void SetTag(UINT_PTR value) { tag = value; }

    CPaintManagerUI* GetManager() const { return manager; }
    CControlUI* GetParent() const { return parent; }
    // Attaches the control (and, for containers, its children) to a window; with `init`
    // each of them gets DoInit. The paint manager's InitControls calls it and registers
    // the names, so code attaching a subtree goes through InitControls.
    virtual void SetManager(CPaintManagerUI* paintManager, CControlUI* parentControl, bool init = true);

    // Position in the window's client area, set by the parent's layout.
    const RECT& GetPos() const { return pos; }
    virtual void SetPos(RECT rc);
    int GetFixedWidth() const { return fixedSize.cx; }
    void SetFixedWidth(int cx);
    int GetFixedHeight() const { return fixedSize.cy; }
    void SetFixedHeight(int cy);
    int GetMinWidth() const { return minSize.cx; }
    int GetMaxWidth() const { return maxSize.cx; }
    int GetMinHeight() const { return minSize.cy; }
    int GetMaxHeight() const { return maxSize.cy; }
    RECT GetPadding() const { return padding; }
    void SetPadding(RECT rc);
    bool IsFloat() const { return floating; }
    void SetFloat(bool value);
    RECT GetFloatPos() const { return floatPos; } // relative to the parent's top-left corner
    // Estimated size for the parent's layout; 0 in a dimension means "take a share".
    virtual SIZE EstimateSize(SIZE available);

    virtual bool IsVisible() const { return visible && internVisible; }
    virtual void SetVisible(bool value = true);
    virtual void SetInternVisible(bool value = true); // set by a hidden parent
    virtual bool IsEnabled() const { return enabled; }
    virtual void SetEnabled(bool value = true);
    bool IsMouseEnabled() const { return mouseEnabled; }
    void SetMouseEnabled(bool value) { mouseEnabled = value; }
    bool IsContextMenuUsed() const { return contextMenu; }
    void SetContextMenuUsed(bool value) { contextMenu = value; }
    bool IsFocused() const { return focused; }
    virtual void SetFocus();
    virtual bool Activate(); // false when hidden or disabled

    uint32_t GetBkColor() const { return bkColor; } // 0xAARRGGBB; 0 = none
    void SetBkColor(uint32_t argb);
    uint32_t GetBorderColor() const { return borderColor; }
    void SetBorderColor(uint32_t argb);
    int GetBorderSize() const { return borderSize; }
    void SetBorderSize(int value);
    SIZE GetBorderRound() const { return borderRound; }
    void SetBorderRound(SIZE value);
    CStdString GetBkImage() const { return bkImage; }
    void SetBkImage(const CStdString& description);
    uint32_t GetTextColor() const { return textColor; }
    void SetTextColor(uint32_t argb);
    uint32_t GetDisabledTextColor() const { return disabledTextColor; }
    void SetDisabledTextColor(uint32_t argb);
    int GetFont() const { return font; } // font id of the paint manager; -1 = default
    void SetFont(int id);
    unsigned GetTextStyle() const { return textStyle; }
    void SetTextStyle(unsigned alignFlags);
    RECT GetTextPadding() const { return textPadding; }
    void SetTextPadding(RECT rc);

    // `name="value"` pairs, as in a layout file: `height="35" menu="true"`.
    void ApplyAttributeList(const char* list);
    virtual void SetAttribute(const char* name, const char* value);

    // Searches this control (and a container's children) with the predicate.
    virtual CControlUI* FindControl(const FindControlProc& proc, unsigned flags);

    void Invalidate(); // repaint this control's rectangle
    bool IsUpdateNeeded() const { return updateNeeded; }
    void NeedUpdate();       // lay this control out again
    void NeedParentUpdate(); // lay the parent out again (size or visibility changed)

    virtual void DoInit() {}
    virtual void DoEvent(TEventUI& event);
    virtual void DoPaint(QPainter& painter, const RECT& dirty);
    virtual void PaintBkColor(QPainter& painter);
    virtual void PaintBkImage(QPainter& painter);
    virtual void PaintStatusImage(QPainter& painter);
    virtual void PaintText(QPainter& painter);
    virtual void PaintBorder(QPainter& painter);
    // Draws an image description into `area` (the control's rectangle unless given).
    bool DrawImage(QPainter& painter, const CStdString& description, const RECT* area = nullptr);

    // Assistive technology: the role, name, state, value and actions of this control.
    virtual QAccessibleInterface* Accessible();
    // Whether Accessible has been asked for, so changes are worth announcing.
    bool HasAccessible() const { return accessible != nullptr; }

protected:
    // A child's size, visibility or float state changed; the layout is redone anyway,
    // but a container may keep per-child results worth invalidating selectively.
    virtual void ChildLayoutChanged(CControlUI*) {}
    // A colour that replaces the plain text colour of every control below this one
    // (a list row's activated text colour); 0 for none.
    virtual uint32_t TextColorOverride() const { return 0; }
    // The text colour for the current state: disabled, an ancestor's override, the
    // control's own colour, or the window's default.
    uint32_t ResolvedTextColor() const;
    void DrawControlText(QPainter& painter, uint32_t argb);

    CPaintManagerUI* manager = nullptr;
    CControlUI* parent = nullptr;
    CStdString name;
    CStdString text;
    CStdString toolTip;
    CStdString userData;
    UINT_PTR tag = 0;
    RECT pos;
    SIZE fixedSize;
    SIZE minSize;
    SIZE maxSize{9999, 9999};
    RECT padding;
    RECT floatPos; // `pos` attribute of a float control, relative to the parent
    bool floating = false;
    bool visible = true;
    bool internVisible = true;
    bool enabled = true;
    bool mouseEnabled = true;
    bool contextMenu = false;
    bool focused = false;
    bool updateNeeded = true;
    uint32_t bkColor = 0;
    uint32_t borderColor = 0;
    int borderSize = 0;
    SIZE borderRound;
    CStdString bkImage;
    uint32_t textColor = 0;
    uint32_t disabledTextColor = 0;
    int font = -1;
    unsigned textStyle = UI_ALIGN_LEFT | UI_ALIGN_VCENTER | UI_ALIGN_SINGLELINE;
    RECT textPadding;
    QAccessibleInterface* accessible = nullptr; // owned by Qt's accessibility cache
};
