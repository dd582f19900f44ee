/*
 * Routes a window's messages to its control tree and keeps the per-window state that routing
 * needs. MessageHandler first offers each message to the filters, then handles sizing, timers,
 * keys and queued notifications itself, and passes everything else to HandleMouse. HandleMouse
 * picks the target by capture, hover or hit test and hands it to SendEvent. Any control or
 * notifier handler may delete the manager, so each path that calls out keeps a weak copy of
 * Impl::alive and stops touching members once it expires. Layout is lazy: NeedUpdate marks the
 * tree, and Paint lays it out before drawing when a layout is pending.
 */
#include "ui/CPaintManagerUI.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/WindowOps.h"
#include "ui/CControlUI.h"
#include "ui/ImageCache.h"
#include "ui/ResourceStore.h"
#include "ui/UIAccessible.h"

namespace {

// Control timers share the window's timer ids; theirs start high above the program's.
constexpr UINT_PTR CONTROL_TIMER_BASE = 0x40000000;
// Pixel size for the default font, and for any font requested with a size of zero or less.
constexpr int DEFAULT_FONT_PIXELS = 12;

// Process-wide and shared by all managers, so the last SetInstance call wins for every window.
HINSTANCE instanceHandle = nullptr;
// Every live manager (UI thread): a deleted control is dropped from all their queues,
// since a notification may travel through another window's manager ("menuclick").
std::vector<CPaintManagerUI*> liveManagers;

// The requested family goes first when it is non-empty, followed by two fixed families and then
// the generic sans-serif, so Qt falls back in that order for glyphs the first family lacks.
QFont MakeFont(const CStdString& family, int size, bool bold, bool underline, bool italic) {
    QStringList families;
    if (!family.empty()) {
        families << QString::fromStdString(family);
    }
    families << "WenQuanYi Micro Hei"
             << "Noto Sans CJK SC"
             << "sans-serif";
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(size > 0 ? size : DEFAULT_FONT_PIXELS);
    font.setBold(bold);
    font.setUnderline(underline);
    font.setItalic(italic);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Half-open test where the right and bottom edges lie outside: for {0,0,10,10}, x=9 hits and x=10
// misses, so two controls sharing an edge never both claim a point.
bool Contains(const RECT& rc, POINT pt) {
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

// Returns false for null or for an item already present, so registering a notifier or filter twice
// keeps one entry and the second call reports false.
template <typename T> bool AddUnique(std::vector<T*>& list, T* item) {
    if (item == nullptr || std::find(list.begin(), list.end(), item) != list.end()) {
        return false;
    }
    list.push_back(item);
    return true;
}

// Erases the first match only and returns false when the item is absent; for the lists filled
// through AddUnique there is at most one match.
template <typename T> bool RemoveItem(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

} // namespace

// Holds the private state: the name cache, the async queue, the timer maps, the fonts and the
// image cache.
struct CPaintManagerUI::Impl {
    // Expires with the manager: code that calls out to controls or notifiers checks it
    // before touching the manager again.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // Name-to-control cache whose entries can go stale after a rename, so readers recheck the
    // control's current name before trusting a hit.
    std::unordered_map<CStdString, CControlUI*> names;
    std::deque<TNotifyUI> asyncQueue;
    // True while a UIMSG_ASYNC_NOTIFY is posted and not yet handled, so a burst of async
    // notifications posts only one message.
    bool asyncPosted = false;
    // This map and timerOwners are kept as inverses: (control, control's own id) maps to the
    // window timer id, and the reverse map serves WM_TIMER dispatch.
    std::map<std::pair<CControlUI*, UINT>, UINT_PTR> timerIds;
    std::map<UINT_PTR, std::pair<CControlUI*, UINT>> timerOwners;
    // Grows by one for each new (control, id) pair and is never reused: the first pair gets
    // CONTROL_TIMER_BASE, the second CONTROL_TIMER_BASE + 1.
    UINT_PTR nextTimerId = CONTROL_TIMER_BASE;
    // Returned by GetFont for any id that AddFont never registered.
    QFont defaultFont = MakeFont({}, DEFAULT_FONT_PIXELS, false, false, false);
    std::map<int, QFont> fonts;
    ImageCache images;
    // Set during painting and layout; Invalidate drops requests while it is set.
    bool painting = false;
};

// Registers in liveManagers so that ReapObjects on any window can purge this manager's async
// queue.
CPaintManagerUI::CPaintManagerUI() : impl(std::make_unique<Impl>()) {
    liveManagers.push_back(this);
}

// The tree is deleted first, while impl, the timer maps and the liveManagers entry still exist.
// Only after that are the remaining timers stopped and the manager unregistered. impl is destroyed
// after the body, which expires alive for any caller still holding a weak copy.
CPaintManagerUI::~CPaintManagerUI() {
    // The controls' destructors reap themselves from this manager, which must still work.
    root.reset();
    // Stops each window timer still registered; timers of controls deleted with the tree were
    // already removed as those controls were reaped.
    for (const auto& [timerId, owner] : impl->timerOwners) {
        ::KillTimer(paintWindow, timerId);
    }
    RemoveItem(liveManagers, this);
}

void CPaintManagerUI::SetInstance(HINSTANCE instance) {
    instanceHandle = instance;
}

HINSTANCE CPaintManagerUI::GetInstance() {
    return instanceHandle;
}

CStdString CPaintManagerUI::GetInstancePath() {
    return ::GetInstancePath();
}

void CPaintManagerUI::SetResourcePath(const CStdString& path) {
    ResourceStore::Instance().SetFolder(path);
}

CStdString CPaintManagerUI::GetResourcePath() {
    return ResourceStore::Instance().Folder();
}

// A non-empty name not starting with '/' is joined onto the instance path, so "skin.zip" becomes
// GetInstancePath() + "skin.zip". An empty or absolute name passes through unchanged.
void CPaintManagerUI::SetResourceZip(const CStdString& name, bool cached) {
    const bool relative = !name.empty() && name.front() != '/';
    ResourceStore::Instance().SetArchive(relative ? GetInstancePath() + name : name, cached);
}

CStdString CPaintManagerUI::GetResourceZip() {
    return ResourceStore::Instance().Archive();
}

bool CPaintManagerUI::LoadResource(const CStdString& relativePath, std::string& bytes) {
    return ResourceStore::Instance().Load(relativePath, bytes);
}

void CPaintManagerUI::MessageLoop() {
    RunMessageLoop();
}

// Must run before the window is used: SetTimer refuses while paintWindow is null, and widget
// lookup, posting and cursor mapping all use this handle.
void CPaintManagerUI::Init(HWND window) {
    paintWindow = window;
    InstallUIAccessibility();
}

QWidget* CPaintManagerUI::GetPaintWidget() const {
    return WidgetFromHandle(paintWindow);
}

bool CPaintManagerUI::AttachDialog(CControlUI* control) {
    if (control == nullptr) {
        return false;
    }
    // Forget the old tree before it goes: its controls reap themselves while it is deleted.
    SetFocus(nullptr);
    // Moving the old tree out empties root before the old controls are destroyed, so any name
    // lookup made while they are deleted finds no tree.
    std::unique_ptr<CControlUI> old = std::move(root);
    old.reset();
    root.reset(control);
    // With a null parent, the root keeps whatever GetParent reports, then its subtree's names are
    // registered and the whole tree is laid out at once.
    InitControls(control, nullptr);
    NeedUpdate();
    LayoutRoot();
    return true;
}

// Binds the control to this manager, using the given parent or else the control's own. It then
// walks the subtree with a predicate that always returns false, so the search never stops early
// and each visited control gets its name registered.
bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
    if (control == nullptr) {
        return false;
    }
    control->SetManager(this, parent != nullptr ? parent : control->GetParent(), true);
    control->FindControl(
        [this](CControlUI* each) {
            NameControl(each);
            return false;
        },
        UIFIND_ALL);
    return true;
}

// Unnamed controls are skipped. Suppose "ok" is cached for A. Registering B, also named "ok",
// leaves A in place. After A is renamed, registering B points "ok" at B.
void CPaintManagerUI::NameControl(CControlUI* control) {
    if (control == nullptr || control->GetName().empty()) {
        return;
    }
    // The first control of a name wins, as a tree walk would find it.
    auto [it, inserted] = impl->names.emplace(control->GetName(), control);
    if (!inserted && it->second->GetName() != control->GetName()) {
        it->second = control; // the holder was renamed since
    }
}

// Drops the control from focus, hover, capture, the name cache, its timers and every queued
// notification. Only exact pointer matches are removed.
void CPaintManagerUI::ReapObjects(CControlUI* control) {
    if (control == nullptr) {
        return;
    }
    if (focus == control) {
        focus = nullptr;
    }
    if (hover == control) {
        hover = nullptr;
    }
    if (capture == control) {
        capture = nullptr;
    }
    // Erases every cache entry pointing at the control, because a stale entry under an old name
    // may also still hold it.
    for (auto it = impl->names.begin(); it != impl->names.end();) {
        it = it->second == control ? impl->names.erase(it) : std::next(it);
    }
    // For each timer the control owns, kills the window timer and removes both map entries so the
    // two maps stay inverse.
    for (auto it = impl->timerIds.begin(); it != impl->timerIds.end();) {
        if (it->first.first == control) {
            ::KillTimer(paintWindow, it->second);
            impl->timerOwners.erase(it->second);
            it = impl->timerIds.erase(it);
        } else {
            ++it;
        }
    }
    // Purges every live manager's queue, not just this one, because a notification queued on
    // another window may name this control as sender.
    for (CPaintManagerUI* manager : liveManagers) {
        auto& queue = manager->impl->asyncQueue;
        queue.erase(std::remove_if(queue.begin(), queue.end(),
                                   [control](const TNotifyUI& msg) { return msg.sender == control; }),
                    queue.end());
    }
}

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
    return AddUnique(notifiers, notifier);
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
    return RemoveItem(notifiers, notifier);
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) {
    return AddUnique(preMessageFilters, filter);
}

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) {
    return RemoveItem(preMessageFilters, filter);
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) {
    return AddUnique(messageFilters, filter);
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) {
    return RemoveItem(messageFilters, filter);
}

// Iterates a copy so filters may add or remove filters during a call; a filter removed meanwhile
// is skipped by the recheck. If the manager is deleted inside a filter, true is returned so the
// caller treats the message as consumed and stops using the manager.
bool CPaintManagerUI::PreMessageHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const std::weak_ptr<bool> alive = impl->alive;
    const auto filters = preMessageFilters; // a filter may remove itself
    for (IMessageFilterUI* filter : filters) {
        if (alive.expired()) {
            return true;
        }
        if (std::find(preMessageFilters.begin(), preMessageFilters.end(), filter) ==
            preMessageFilters.end()) {
            continue;
        }
        bool handled = false;
        const LRESULT answer = filter->MessageHandler(message, wParam, lParam, handled);
        // Here a non-zero answer alone counts as consumed, whereas MessageHandler's filters need
        // handled set.
        if (answer != 0 || handled) {
            result = answer;
            return true;
        }
    }
    return false;
}

// Runs the ordinary filters first, where only handled stops the chain, then the manager's own
// handling with result reset to 0. Messages not named in the switch go to HandleMouse, which
// returns false for anything that is not mouse input.
bool CPaintManagerUI::MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const std::weak_ptr<bool> alive = impl->alive;
    const auto filters = messageFilters;
    for (IMessageFilterUI* filter : filters) {
        if (alive.expired()) {
            return true;
        }
        if (std::find(messageFilters.begin(), messageFilters.end(), filter) == messageFilters.end()) {
            continue;
        }
        bool handled = false;
        const LRESULT answer = filter->MessageHandler(message, wParam, lParam, handled);
        if (handled) {
            result = answer;
            return true;
        }
    }
    result = 0;
    switch (message) {
    case UIMSG_ASYNC_NOTIFY:
        DeliverAsyncNotifications();
        return true;
    // A minimize causes no relayout. Any other resize marks the tree and lays it out to the
    // widget's size at once, then returns false so the window still sees the message.
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) {
            NeedUpdate();
            LayoutRoot();
        }
        return false;
    // Only ids from the control-timer maps are handled; other timers of the window fall through
    // with false. The control receives its own id in wParam, not the window timer id.
    case WM_TIMER: {
        auto owner = impl->timerOwners.find(wParam);
        if (owner == impl->timerOwners.end()) {
            return false;
        }
        const auto [control, id] = owner->second;
        SendEvent(control, UIEventType::Timer, CursorInClient(), id);
        return true;
    }
    // Keys go only to the focused control; with no focus the message is left to the window.
    case WM_KEYDOWN:
        if (focus == nullptr) {
            return false;
        }
        SendEvent(focus, UIEventType::KeyDown, CursorInClient(), wParam, lParam);
        return true;
    case WM_KILLFOCUS:
        // The pointer's button may be released over another window: no control keeps it.
        capture = nullptr;
        return false;
    default:
        return HandleMouse(message, wParam, lParam);
    }
}

// Capture wins over hit testing: after a left press gives a control capture, moves and the button
// release go to it even outside its rect. Other input is hit tested at the message's client point.
bool CPaintManagerUI::HandleMouse(UINT message, WPARAM wParam, LPARAM lParam) {
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_MOUSEMOVE:
        if (capture != nullptr) {
            return SendEvent(capture, UIEventType::MouseMove, point, wParam);
        }
        // With no capture, hover is updated first. A false result means the manager was deleted,
        // so nothing more is sent. Moves over empty space still return true.
        if (!UpdateHover(point) || hover == nullptr) {
            return true;
        }
        SendEvent(hover, UIEventType::MouseMove, point, wParam);
        return true;
    case WM_MOUSELEAVE:
        // A control holding capture keeps hover across a leave, so the pressed control stays hot
        // until the button is released.
        if (hover != nullptr && capture == nullptr) {
            CControlUI* left = hover;
            hover = nullptr;
            SendEvent(left, UIEventType::MouseLeave, point);
        }
        return false;
    case WM_LBUTTONDOWN:
    // Focus moves to the clicked control before the press is sent. Focus handlers may delete the
    // manager or rearrange the tree, so the hit test is redone and the press, along with capture,
    // goes to whatever lies under the point now.
    case WM_LBUTTONDBLCLK: {
        CControlUI* control = FindControl(point);
        if (control == nullptr) {
            return false;
        }
        const std::weak_ptr<bool> alive = impl->alive;
        control->SetFocus();
        if (alive.expired() || (control = FindControl(point)) == nullptr) {
            return true;
        }
        capture = control;
        return SendEvent(control,
                         message == WM_LBUTTONDOWN ? UIEventType::ButtonDown : UIEventType::DoubleClick,
                         point, wParam);
    }
    case WM_LBUTTONUP: {
        // Capture is cleared before ButtonUp so the handler sees none. Hover is recomputed
        // afterwards because the pointer may have left the pressed control while it held capture.
        // Returns true only when a control was pressed.
        CControlUI* pressed = capture;
        capture = nullptr;
        if (pressed != nullptr && !SendEvent(pressed, UIEventType::ButtonUp, point, wParam)) {
            return true;
        }
        UpdateHover(point);
        return pressed != nullptr;
    }
    // Right buttons are hit tested every time and never change capture or focus.
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
        CControlUI* control = FindControl(point);
        if (control == nullptr) {
            return false;
        }
        return SendEvent(
            control, message == WM_RBUTTONDOWN ? UIEventType::RightButtonDown : UIEventType::RightButtonUp,
            point, wParam);
    }
    // The wheel delta is extracted from wParam and passed as wheelDelta, alongside the raw wParam
    // and lParam.
    case WM_MOUSEWHEEL: {
        ScreenToClient(paintWindow, &point); // the wheel's point is in screen coordinates
        CControlUI* control = FindControl(point);
        if (control == nullptr) {
            return false;
        }
        return SendEvent(control, UIEventType::ScrollWheel, point, wParam, lParam,
                         GET_WHEEL_DELTA_WPARAM(wParam));
    }
    default:
        return false;
    }
}

// Returns false only when a leave or enter handler deleted the manager, and true when the hot
// control did not change. hover is set before either event, so the leaving control's handler
// already sees the new hot control.
bool CPaintManagerUI::UpdateHover(POINT point) {
    CControlUI* under = FindControl(point);
    if (under == hover) {
        return true;
    }
    CControlUI* left = hover;
    hover = under;
    if (left != nullptr && !SendEvent(left, UIEventType::MouseLeave, point)) {
        return false;
    }
    // The leave handler may have deleted the new control (ReapObjects clears hover then).
    if (hover != nullptr && !SendEvent(hover, UIEventType::MouseEnter, point)) {
        return false;
    }
    return true;
}

// Every caller passes a non-null control. The weak copy is taken before DoEvent because the
// handler may destroy the manager. Keyboard modifiers are sampled from Qt at send time, not from
// the message.
bool CPaintManagerUI::SendEvent(CControlUI* control, UIEventType type, POINT point, WPARAM wParam,
                                LPARAM lParam, int wheelDelta) {
    const std::weak_ptr<bool> alive = impl->alive;
    TEventUI event;
    event.type = type;
    event.sender = control;
    event.ptMouse = point;
    event.wParam = wParam;
    event.lParam = lParam;
    event.wheelDelta = wheelDelta;
    event.keyState = static_cast<unsigned>(QGuiApplication::keyboardModifiers().toInt());
    control->DoEvent(event);
    return !alive.expired();
}

// A cache hit counts only if the cached control still carries the name. Otherwise the tree is
// searched and the result cached, overwriting any stale entry. A miss is not cached, so an absent
// name searches the tree on every call.
CControlUI* CPaintManagerUI::FindControl(const CStdString& name) const {
    auto it = impl->names.find(name);
    if (it != impl->names.end() && it->second->GetName() == name) {
        return it->second;
    }
    CControlUI* found = root ? FindSubControlByName(root.get(), name) : nullptr;
    if (found != nullptr) {
        impl->names[name] = found;
    }
    return found;
}

// Searches visible, enabled, hit-testable controls topmost first, so a control drawn over another
// wins. Returns null with no tree or when nothing contains the point.
CControlUI* CPaintManagerUI::FindControl(POINT point) const {
    if (!root) {
        return nullptr;
    }
    return root->FindControl([point](CControlUI* control) { return Contains(control->GetPos(), point); },
                             UIFIND_VISIBLE | UIFIND_ENABLED | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

// An empty name matches nothing, so unnamed controls are never returned.
CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const CStdString& name) const {
    if (parent == nullptr || name.empty()) {
        return nullptr;
    }
    return parent->FindControl([&name](CControlUI* control) { return control->GetName() == name; },
                               UIFIND_ALL);
}

// seen counts class matches in search order and is bumped only on a match, because &&
// short-circuits. With index 1, the first match bumps seen to 1 and fails; the second sees seen ==
// 1 and is returned.
CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* parent, const CStdString& className,
                                                   int index) const {
    if (parent == nullptr || index < 0) {
        return nullptr;
    }
    int seen = 0;
    return parent->FindControl(
        [&](CControlUI* control) { return className == control->GetClass() && seen++ == index; }, UIFIND_ALL);
}

// The cursor position is stamped on every notification when it is sent, so an async one carries
// where the pointer was at queue time. The async path queues a copy. If posting fails, asyncPosted
// stays false and the next async send tries to post again.
void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
    msg.ptMouse = CursorInClient();
    if (!async) {
        DeliverNotify(msg);
        return;
    }
    impl->asyncQueue.push_back(msg);
    if (!impl->asyncPosted) {
        impl->asyncPosted = ::PostMessage(paintWindow, UIMSG_ASYNC_NOTIFY, 0, 0) != FALSE;
    }
}

void CPaintManagerUI::SendNotify(CControlUI* control, const CStdString& type, WPARAM wParam, LPARAM lParam,
                                 bool async) {
    TNotifyUI msg;
    msg.type = type;
    msg.sender = control;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, async);
}

// Notifiers still registered receive the message in registration order. Ones removed by an earlier
// notifier are skipped, ones added during delivery wait for the next message, and delivery stops
// if the manager is deleted.
void CPaintManagerUI::DeliverNotify(TNotifyUI& msg) {
    const std::weak_ptr<bool> alive = impl->alive;
    const auto targets = notifiers; // a notifier may remove itself or others
    for (INotifyUI* notifier : targets) {
        if (alive.expired()) {
            return;
        }
        if (std::find(notifiers.begin(), notifiers.end(), notifier) != notifiers.end()) {
            notifier->Notify(msg);
        }
    }
}

void CPaintManagerUI::DeliverAsyncNotifications() {
    const std::weak_ptr<bool> alive = impl->alive;
    // Cleared first, so a notification queued during delivery posts a new message. This loop
    // usually delivers it anyway, and the extra message then finds an empty queue.
    impl->asyncPosted = false;
    // One at a time from the queue itself, so a control deleted by an earlier notifier is
    // reaped from the rest before they are delivered.
    while (!impl->asyncQueue.empty()) {
        TNotifyUI msg = impl->asyncQueue.front();
        impl->asyncQueue.pop_front();
        DeliverNotify(msg);
        if (alive.expired()) {
            return;
        }
    }
}

// Negative sizes are stored as 0.
void CPaintManagerUI::SetInitSize(int cx, int cy) {
    initSize = {std::max(cx, 0), std::max(cy, 0)};
}

void CPaintManagerUI::SetDefaultFont(const CStdString& family, int size, bool bold, bool underline,
                                     bool italic) {
    impl->defaultFont = MakeFont(family, size, bold, underline, italic);
}

void CPaintManagerUI::AddFont(int id, const CStdString& family, int size, bool bold, bool underline,
                              bool italic) {
    impl->fonts[id] = MakeFont(family, size, bold, underline, italic);
}

QFont CPaintManagerUI::GetFont(int id) const {
    auto it = impl->fonts.find(id);
    return it != impl->fonts.end() ? it->second : impl->defaultFont;
}

// The ratio passed to the cache is the widget's when the window has one, else the application's,
// else 1.0 when no GUI application exists.
QPixmap CPaintManagerUI::GetImage(const CStdString& file, SIZE size) {
    const QWidget* widget = GetPaintWidget();
    const qreal ratio = widget != nullptr ? widget->devicePixelRatioF()
                        : qGuiApp         ? qGuiApp->devicePixelRatio()
                                          : 1.0;
    return impl->images.Get(file, size, ratio);
}

// Empty or inverted rects, and any request made while painting or laying out, are dropped. RECT's
// right and bottom are exclusive, so {10,10,30,20} becomes a 20x10 QRect at (10,10).
void CPaintManagerUI::Invalidate(const RECT& rc) {
    QWidget* widget = GetPaintWidget();
    if (widget != nullptr && !impl->painting && rc.right > rc.left && rc.bottom > rc.top) {
        widget->update(QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top));
    }
}

void CPaintManagerUI::Invalidate() {
    QWidget* widget = GetPaintWidget();
    if (widget != nullptr && !impl->painting) {
        widget->update();
    }
}

void CPaintManagerUI::NeedUpdate() {
    updateNeeded = true;
    Invalidate();
}

// Sizes the root to the widget's full area, which lays out the tree. The previous painting flag is
// restored afterwards, so a layout run from inside Paint leaves the flag on.
void CPaintManagerUI::LayoutRoot() {
    const QWidget* widget = GetPaintWidget();
    if (!root || widget == nullptr) {
        return;
    }
    updateNeeded = false;
    const bool wasPainting = impl->painting;
    impl->painting = true; // the whole window is repainted after a layout anyway
    root->SetPos(RECT{0, 0, widget->width(), widget->height()});
    impl->painting = wasPainting;
}

// When a layout is pending, the dirty area widens to the whole widget because positions may have
// moved. The area is cleared to white before the tree draws. QRect's right() and bottom() are
// inclusive, hence the +1: width 100 from x 0 gives right() 99 and RECT right 100.
void CPaintManagerUI::Paint(QPainter& painter, const RECT& dirty) {
    QRect area(dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top);
    if (root && (updateNeeded || root->IsUpdateNeeded())) {
        LayoutRoot();
        if (const QWidget* widget = GetPaintWidget()) {
            area = widget->rect();
        }
    }
    impl->painting = true;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setClipRect(area);
    painter.fillRect(area, Qt::white);
    if (root) {
        root->DoPaint(painter, RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1});
    }
    impl->painting = false;
}

// focus is changed before KillFocus is sent, so the losing control already sees the new focus.
// SetFocus is sent only if the manager survived and no handler moved focus elsewhere; a null
// control only kills the old focus.
void CPaintManagerUI::SetFocus(CControlUI* control) {
    if (control == focus) {
        return;
    }
    const std::weak_ptr<bool> alive = impl->alive;
    CControlUI* old = focus;
    focus = control;
    const POINT point = CursorInClient();
    if (old != nullptr && !SendEvent(old, UIEventType::KillFocus, point)) {
        return;
    }
    if (focus != nullptr && focus == control) {
        SendEvent(control, UIEventType::SetFocus, point);
    }
}

// A (control, id) pair keeps its window timer id across calls, so setting it again reuses the id
// and the platform timer restarts with the new period. Returns false for a null control or before
// Init.
bool CPaintManagerUI::SetTimer(CControlUI* control, UINT id, UINT periodMs) {
    if (control == nullptr || paintWindow == nullptr) {
        return false;
    }
    auto [it, inserted] = impl->timerIds.emplace(std::make_pair(control, id), impl->nextTimerId);
    if (inserted) {
        impl->timerOwners[impl->nextTimerId++] = {control, id};
    }
    return ::SetTimer(paintWindow, it->second, periodMs) != 0;
}

// Returns false if the pair was never set, or was already killed or reaped.
bool CPaintManagerUI::KillTimer(CControlUI* control, UINT id) {
    auto it = impl->timerIds.find({control, id});
    if (it == impl->timerIds.end()) {
        return false;
    }
    ::KillTimer(paintWindow, it->second);
    impl->timerOwners.erase(it->second);
    impl->timerIds.erase(it);
    return true;
}

// Maps the global cursor into this window's client coordinates, for events and notifications whose
// message carries no point.
POINT CPaintManagerUI::CursorInClient() const {
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(paintWindow, &point);
    return point;
}
