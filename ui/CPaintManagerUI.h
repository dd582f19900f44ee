#pragma once
// One per window: owns the window's control tree, routes mouse and key messages to the
// controls, keeps notifiers and message filters, paints the changed parts of the window
// and caches the fonts and images of its skin. UI thread only.
#include <map>
#include <memory>
#include <vector>

#include <QFont>
#include <QPixmap>

#include "ui/UIBase.h"

class QPainter;
class QWidget;

class CPaintManagerUI {
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // Process-wide resource settings.
    static void SetInstance(HINSTANCE instance);
    static HINSTANCE GetInstance();
    static CStdString GetInstancePath(); // the executable's folder, ending in "/"
    static void SetResourcePath(const CStdString& path);
    static CStdString GetResourcePath(); // ends in "/"
    // The skin archive (a zip); a relative name is taken from the instance path. Files are
    // looked up in the resource folder first, then in the archive.
    static void SetResourceZip(const CStdString& name, bool cached = false);
    static CStdString GetResourceZip();
    // Reads a skin file: the resource folder first, then the archive. False if neither has it.
    static bool LoadResource(const CStdString& relativePath, std::string& bytes);
    // Runs the UI thread's message loop until the quit request.
    static void MessageLoop();

    void Init(HWND window);
    HWND GetPaintWindow() const { return paintWindow; }
    QWidget* GetPaintWidget() const;

    bool AttachDialog(CControlUI* root); // takes ownership of the tree
    CControlUI* GetRoot() const { return root.get(); }
    bool InitControls(CControlUI* control, CControlUI* parent = nullptr);
    void ReapObjects(CControlUI* control); // forget pointers to a control being deleted

    bool AddNotifier(INotifyUI* notifier);
    bool RemoveNotifier(INotifyUI* notifier);
    bool AddPreMessageFilter(IMessageFilterUI* filter);
    bool RemovePreMessageFilter(IMessageFilterUI* filter);
    bool AddMessageFilter(IMessageFilterUI* filter);
    bool RemoveMessageFilter(IMessageFilterUI* filter);

    // Offers a message to the pre-message filters; true when one consumed it.
    bool PreMessageHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The window's unhandled messages: input to controls, size, timers, queued
    // notifications. True if the manager consumed the message.
    bool MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    CControlUI* FindControl(const CStdString& name) const;
    CControlUI* FindControl(POINT point) const; // topmost visible, enabled, mouse-taking
    CControlUI* FindSubControlByName(CControlUI* parent, const CStdString& name) const;
    CControlUI* FindSubControlByClass(CControlUI* parent, const CStdString& className, int index = 0) const;
    void NameControl(CControlUI* control); // (re)register a control's name after a rename

    // Synchronous notifications reach every notifier before SendNotify returns;
    // asynchronous ones are queued and delivered from this manager's own message
    // processing, after the caller has returned.
    void SendNotify(TNotifyUI& msg, bool async = false);
    void SendNotify(CControlUI* control, const CStdString& type, WPARAM wParam = 0, LPARAM lParam = 0,
                    bool async = false);

    // Layout-file window attributes.
    SIZE GetInitSize() const { return initSize; }
    void SetInitSize(int cx, int cy);
    SIZE GetMinInfo() const { return minInfo; }
    void SetMinInfo(int cx, int cy) { minInfo = {cx, cy}; }
    SIZE GetRoundCorner() const { return roundCorner; }
    void SetRoundCorner(int cx, int cy) { roundCorner = {cx, cy}; }
    RECT GetCaptionRect() const { return caption; }
    void SetCaptionRect(RECT rc) { caption = rc; }
    RECT GetSizeBox() const { return sizeBox; }
    void SetSizeBox(RECT rc) { sizeBox = rc; }
    void SetDefaultFont(const CStdString& family, int size, bool bold, bool underline, bool italic);
    void AddFont(int id, const CStdString& family, int size, bool bold, bool underline, bool italic);
    QFont GetFont(int id) const; // the default font for an unknown id
    uint32_t GetDefaultTextColor() const { return defaultTextColor; }
    void SetDefaultTextColor(uint32_t argb) { defaultTextColor = argb; }
    uint32_t GetDefaultDisabledColor() const { return defaultDisabledColor; }
    void SetDefaultDisabledColor(uint32_t argb) { defaultDisabledColor = argb; }

    // A PNG or SVG of the skin, rendered for the window's device pixel ratio; cached.
    // `size` is the logical size wanted (an SVG is rendered at it; a PNG keeps its own).
    QPixmap GetImage(const CStdString& file, SIZE size = {});

    // Drawing. Controls ask for repaints and layouts; the window paints on its next frame.
    void Invalidate(const RECT& rc);
    void Invalidate();
    void NeedUpdate(); // lays the tree out again before the next paint, and repaints it all
    void Paint(QPainter& painter, const RECT& dirty);

    CControlUI* GetFocus() const { return focus; }
    void SetFocus(CControlUI* control);
    CControlUI* GetHot() const { return hover; }
    CControlUI* GetCapture() const { return capture; }
    // Control timers, delivered to the control as UIEventType::Timer.
    bool SetTimer(CControlUI* control, UINT id, UINT periodMs);
    bool KillTimer(CControlUI* control, UINT id);

    // The private message that delivers queued asynchronous notifications; the window
    // passes it on to MessageHandler like every message it does not handle itself.
    static constexpr UINT UIMSG_ASYNC_NOTIFY = WM_APP + 0x3E0;

private:
    void DeliverNotify(TNotifyUI& msg);
    void DeliverAsyncNotifications();
    // Sends one input event to a control. False when the manager was deleted meanwhile (a
    // control's handler may destroy the whole window).
    bool SendEvent(CControlUI* control, UIEventType type, POINT point, WPARAM wParam = 0, LPARAM lParam = 0,
                   int wheelDelta = 0);
    bool UpdateHover(POINT point);
    bool HandleMouse(UINT message, WPARAM wParam, LPARAM lParam);
    void LayoutRoot();
    POINT CursorInClient() const;

    struct Impl;
    std::unique_ptr<Impl> impl;
    HWND paintWindow = nullptr;
    std::unique_ptr<CControlUI> root;
    CControlUI* focus = nullptr;
    CControlUI* hover = nullptr;
    CControlUI* capture = nullptr;
    std::vector<INotifyUI*> notifiers;
    std::vector<IMessageFilterUI*> preMessageFilters;
    std::vector<IMessageFilterUI*> messageFilters;
    SIZE initSize;
    SIZE minInfo;
    SIZE roundCorner;
    RECT caption;
    RECT sizeBox;
    uint32_t defaultTextColor = 0xFF000000;
    uint32_t defaultDisabledColor = 0xFFA7A6AA;
    bool updateNeeded = true;
};
