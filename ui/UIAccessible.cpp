/*
 * Maps the toolkit's control tree onto Qt's accessibility tree. A factory installed once gives
 * every UIWindowWidget a UIWindowAccessible whose only child is the root control's interface. Each
 * control's UIControlAccessible answers parent, children, geometry, role, state, actions and
 * values by asking its control through GetInterface, with a kind fixed when it is built. An
 * ActiveX control reports its hosted widget as its one child, which joins the control tree to Qt's
 * own widget interfaces. NotifyAccessibleChange turns control changes into Qt accessibility
 * events, but only once an interface exists and accessibility is active.
 */
#include "ui/UIAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <QWindow>

#include "platform/Messages.h"
#include "ui/CActiveXUI.h"
#include "ui/CListUI.h"
#include "ui/COptionUI.h"
#include "ui/CSliderUI.h"
#include "ui/CWindowWnd.h"
#include "ui/UIRender.h"
#include "ui/UIWindowWidget.h"

namespace {

// The kind decides role(), which actions are offered and how children are found; Plain covers any
// control that answers none of the names in KindOf's table.
enum class ControlKind { Plain, Label, Button, Option, Progress, Slider, List, ListItem, Container, ActiveX };

// Derived kinds are asked first: a slider is a progress bar, a list a layout.
ControlKind KindOf(CControlUI* control) {
    static const std::pair<const char*, ControlKind> KINDS[] = {
        {"ListItem", ControlKind::ListItem},   {"List", ControlKind::List},
        {"Slider", ControlKind::Slider},       {"Progress", ControlKind::Progress},
        {"Option", ControlKind::Option},       {"Button", ControlKind::Button},
        {"Label", ControlKind::Label},         {"ActiveX", ControlKind::ActiveX},
        {"Container", ControlKind::Container},
    };
    // The table is scanned in order and the first name the control answers wins, so its order sets
    // the result.
    for (const auto& [name, kind] : KINDS) {
        if (control->GetInterface(name) != nullptr) {
            return kind;
        }
    }
    return ControlKind::Plain;
}

// Goes from the widget to its handle, then to the target registered for that handle, and yields
// null when that target is not a CWindowWnd.
CPaintManagerUI* ManagerOfWidget(const QWidget* widget) {
    auto* window = dynamic_cast<CWindowWnd*>(TargetFromHandle(HandleFromWidget(widget)));
    return window != nullptr ? &window->GetPaintManager() : nullptr;
}

QString FromUtf8(const CStdString& text) {
    // The explicit size means no terminator scan; CStdString holds UTF-8.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The first text found in a subtree, depth first: a row is named by its labels.
CStdString FirstText(CControlUI* control) {
    CStdString found;
    control->FindControl(
        [&](CControlUI* candidate) {
            // found is overwritten at each visited control, so when no control in the subtree has
            // text the result is empty rather than stale.
            found = candidate->GetText();
            return !found.empty();
        },
        UIFIND_ALL);
    return found;
}

// One interface per control that also serves as its action and value interface; interface_cast
// decides which of those Qt may reach for the control's kind.
class UIControlAccessible : public QAccessibleInterface,
                            public QAccessibleActionInterface,
                            public QAccessibleValueInterface {
public:
    // The kind is computed once here and is not recomputed if the control later answers other
    // interfaces.
    explicit UIControlAccessible(CControlUI* target) : control(target), kind(KindOf(target)) {}

    // The interface is deleted with its control, so it never outlives it.
    bool isValid() const override { return true; }
    // Controls are not QObjects; an object here would clash with the window's own entry
    // in Qt's accessibility cache.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        QWidget* surface = Surface();
        // Null when the control has no manager, or the paint widget's top-level window has no
        // native window yet.
        return surface != nullptr ? surface->window()->windowHandle() : nullptr;
    }

    QAccessibleInterface* parent() const override {
        // The root control has no parent control, so it reports the window widget's Qt interface;
        // the factory makes that a UIWindowAccessible, whose child(0) is this root again, keeping
        // both directions of the tree consistent.
        if (CControlUI* up = control->GetParent()) {
            return up->Accessible();
        }
        QWidget* surface = Surface();
        return surface != nullptr ? QAccessible::queryAccessibleInterface(surface) : nullptr;
    }

    int childCount() const override {
        // An ActiveX control has one child only while a hosted widget exists; other non-containers
        // have none.
        if (kind == ControlKind::ActiveX) {
            return HostedWidget() != nullptr ? 1 : 0;
        }
        CContainerUI* container = Container();
        return container != nullptr ? container->GetCount() : 0;
    }

    QAccessibleInterface* child(int index) const override {
        if (kind == ControlKind::ActiveX) {
            // Only index 0 is valid, and the hosted widget's interface comes from Qt, not from a
            // control.
            QWidget* hosted = HostedWidget();
            return index == 0 && hosted != nullptr ? QAccessible::queryAccessibleInterface(hosted) : nullptr;
        }
        CContainerUI* container = Container();
        CControlUI* item = container != nullptr ? container->GetItemAt(index) : nullptr;
        return item != nullptr ? item->Accessible() : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* childInterface) const override {
        if (childInterface == nullptr) {
            return -1;
        }
        // Qt's widget interfaces carry their QObject, so the hosted child is recognised by
        // comparing object() with the hosted widget.
        if (kind == ControlKind::ActiveX) {
            QWidget* hosted = HostedWidget();
            return hosted != nullptr && childInterface->object() == hosted ? 0 : -1;
        }
        // Interfaces that are not control interfaces, such as a hosted widget's, are never
        // children of a container here.
        auto* controlInterface = dynamic_cast<const UIControlAccessible*>(childInterface);
        CContainerUI* container = Container();
        if (controlInterface == nullptr || container == nullptr) {
            return -1;
        }
        CControlUI* item = controlInterface->control;
        auto* element = static_cast<CListContainerElementUI*>(item->GetInterface("ListItem"));
        // A list row's own index is trusted only when the container confirms the row sits at that
        // index; otherwise GetItemIndex decides.
        if (element != nullptr && container->GetItemAt(element->GetIndex()) == item) {
            return element->GetIndex();
        }
        return container->GetItemIndex(item);
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        QWidget* surface = Surface();
        if (surface == nullptr) {
            return nullptr;
        }
        // Qt passes screen coordinates, while GetPos is in the paint widget's client coordinates,
        // so the point is mapped first.
        const QPoint local = surface->mapFromGlobal(QPoint(x, y));
        const POINT point{local.x(), local.y()};
        if (kind == ControlKind::ActiveX) {
            // An ActiveX control's whole rectangle counts as its hosted child.
            return UIRectContains(control->GetPos(), point) ? child(0) : nullptr;
        }
        // Rows off screen have empty rectangles, so a plain search finds only what shows.
        for (int i = childCount() - 1; i >= 0; --i) {
            // Container() is not null here, because childCount() is 0 without a container and the
            // loop does not run; scanning from the last child means the later of two overlapping
            // children wins, and only a direct child is returned.
            CControlUI* item = Container()->GetItemAt(i);
            if (item->IsVisible() && UIRectContains(item->GetPos(), point)) {
                return item->Accessible();
            }
        }
        return nullptr;
    }

    QString text(QAccessible::Text type) const override {
        switch (type) {
        case QAccessible::Name:
            // Name is the first non-empty of text, tooltip and control name; for example a button
            // with no text and tooltip "Save" is named "Save".
            for (const CStdString& candidate :
                 {control->GetText(), control->GetToolTip(), control->GetName()}) {
                if (!candidate.empty()) {
                    return FromUtf8(candidate);
                }
            }
            // A list row with none of the three takes the first text in its subtree.
            return kind == ControlKind::ListItem ? FromUtf8(FirstText(control)) : QString();
        case QAccessible::Description:
            return FromUtf8(control->GetToolTip());
        case QAccessible::Value:
            // Any control that answers the Progress interface reports its value as a decimal
            // number.
            return Progress() != nullptr ? QString::number(Progress()->GetValue()) : QString();
        default:
            return QString();
        }
    }
    // Text is read-only for assistive technology; writes are ignored.
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        // The size stays as it is; only the top-left corner moves to screen coordinates, and
        // without a paint widget it stays client-relative.
        QRect area = ToQRect(control->GetPos());
        if (QWidget* surface = Surface()) {
            area.moveTopLeft(surface->mapToGlobal(area.topLeft()));
        }
        return area;
    }

    QAccessible::Role role() const override {
        switch (kind) {
        case ControlKind::Label:
            return QAccessible::StaticText;
        case ControlKind::Button:
            return QAccessible::Button;
        case ControlKind::Option:
            // An option in a group is a radio button; one with an empty group is a check box.
            return Option()->GetGroup().empty() ? QAccessible::CheckBox : QAccessible::RadioButton;
        case ControlKind::Progress:
            return QAccessible::ProgressBar;
        case ControlKind::Slider:
            return QAccessible::Slider;
        case ControlKind::List:
            return QAccessible::List;
        case ControlKind::ListItem:
            return QAccessible::ListItem;
        case ControlKind::Container:
            return QAccessible::Grouping;
        case ControlKind::ActiveX:
            return QAccessible::Client;
        case ControlKind::Plain:
            break;
        }
        // Plain controls fall through to Graphic.
        return QAccessible::Graphic;
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !control->IsVisible();
        // A rectangle that is empty, as with a scrolled-out row, counts as offscreen even when the
        // control is visible.
        state.offscreen = UIRectIsEmpty(control->GetPos());
        state.disabled = !control->IsEnabled();
        state.focused = control->IsFocused();
        // This goes by the Button interface, not the kind, so any control answering "Button" gets
        // pressed and hot state; a list row's hot state below overrides it.
        if (auto* button = static_cast<CButtonUI*>(control->GetInterface("Button"))) {
            state.focusable = true;
            state.pressed = button->IsPushed();
            state.hotTracked = button->IsHot();
        }
        if (COptionUI* option = Option()) {
            state.checkable = true;
            state.checked = option->IsSelected();
        }
        if (CListContainerElementUI* element = Element()) {
            state.selectable = true;
            state.selected = element->IsSelected();
            state.active = element->IsActivated();
            state.hotTracked = element->IsHot();
        }
        if (kind == ControlKind::Slider || kind == ControlKind::List) {
            state.focusable = true;
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Qt reaches the value and action methods only through this cast, so the value getters may
        // assume Progress() is not null, and controls with no action do not advertise one.
        if (type == QAccessible::ActionInterface && !actionNames().isEmpty()) {
            return static_cast<QAccessibleActionInterface*>(this);
        }
        if (type == QAccessible::ValueInterface && Progress() != nullptr) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return nullptr;
    }

    QStringList actionNames() const override {
        QStringList names;
        // For example an option with a context menu offers press, toggle and showMenu, in that
        // order; a slider offers increase and decrease.
        if (kind == ControlKind::Button || kind == ControlKind::Option || kind == ControlKind::ListItem) {
            names << pressAction();
        }
        if (kind == ControlKind::Option) {
            names << toggleAction();
        }
        if (kind == ControlKind::Slider) {
            names << increaseAction() << decreaseAction();
        }
        if (control->IsContextMenuUsed()) {
            names << showMenuAction();
        }
        return names;
    }

    void doAction(const QString& name) override {
        // A name this control does not offer, such as increase on a button, does nothing.
        if (!actionNames().contains(name)) {
            return;
        }
        if (name == pressAction() || name == toggleAction()) {
            // A button or option clicks; a list row becomes the activated row.
            control->Activate();
        } else if (name == showMenuAction()) {
            // The menu notification is sent only for an enabled control that has a manager to
            // deliver it.
            if (control->IsEnabled() && control->GetManager() != nullptr) {
                control->GetManager()->SendNotify(control, "menu");
            }
        } else if (CSliderUI* slider = Slider()) {
            // Only slider actions reach here; with value 40 and step 5, increase asks for 45 and
            // decrease for 35.
            const int direction = name == increaseAction() ? 1 : -1;
            slider->SetValueAsUser(slider->GetValue() + direction * slider->GetStep());
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // Only reachable when Progress() is not null; see interface_cast.
    QVariant currentValue() const override { return Progress()->GetValue(); }
    QVariant maximumValue() const override { return Progress()->GetMaxValue(); }
    QVariant minimumValue() const override { return Progress()->GetMinValue(); }
    // Progress bars that are not sliders report a step of 1.
    QVariant minimumStepSize() const override { return Slider() != nullptr ? Slider()->GetStep() : 1; }
    // Only a slider takes values from assistive technology, as if the user moved it.
    void setCurrentValue(const QVariant& value) override {
        if (CSliderUI* slider = Slider()) {
            // A QVariant that does not convert to int gives 0; progress bars that are not sliders
            // ignore the call.
            slider->SetValueAsUser(value.toInt());
        }
    }

private:
    QWidget* Surface() const {
        // Null while the control has no paint manager.
        return control->GetManager() != nullptr ? control->GetManager()->GetPaintWidget() : nullptr;
    }
    // The unchecked cast holds only because every caller first checks that the kind is ActiveX.
    QWidget* HostedWidget() const { return static_cast<CActiveXUI*>(control)->GetHostedWidget(); }
    CContainerUI* Container() const { return static_cast<CContainerUI*>(control->GetInterface("Container")); }
    CProgressUI* Progress() const { return static_cast<CProgressUI*>(control->GetInterface("Progress")); }
    CSliderUI* Slider() const { return static_cast<CSliderUI*>(control->GetInterface("Slider")); }
    COptionUI* Option() const { return static_cast<COptionUI*>(control->GetInterface("Option")); }
    CListContainerElementUI* Element() const {
        return static_cast<CListContainerElementUI*>(control->GetInterface("ListItem"));
    }

    // Not owned; the interface's lifetime is tied to the control's.
    CControlUI* const control;
    const ControlKind kind;
};

// The window widget, with its control tree's root as its one child instead of the
// widget's native children (a hosted browser shows up under its ActiveX control).
class UIWindowAccessible : public QAccessibleWidget {
public:
    // Reports the Window role instead of the role QAccessibleWidget would infer from the widget.
    explicit UIWindowAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Window) {}

    int childCount() const override { return Root() != nullptr ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        CControlUI* root = Root();
        return index == 0 && root != nullptr ? root->Accessible() : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* childInterface) const override {
        CControlUI* root = Root();
        return root != nullptr && childInterface == root->Accessible() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* root = child(0);
        // Qt passes screen coordinates, and the root's rect() is already in screen coordinates.
        return root != nullptr && root->rect().contains(x, y) ? root : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        CPaintManagerUI* manager = ManagerOfWidget(widget());
        // Returns the focused control directly, however deep, and null when no control has focus
        // or the widget has no manager.
        CControlUI* focus = manager != nullptr ? manager->GetFocus() : nullptr;
        return focus != nullptr ? focus->Accessible() : nullptr;
    }

private:
    CControlUI* Root() const {
        CPaintManagerUI* manager = ManagerOfWidget(widget());
        return manager != nullptr ? manager->GetRoot() : nullptr;
    }
};

// Qt asks once per class name of the object's meta-object chain; the window widget has
// no meta-object of its own, so the object's type decides, not the name.
QAccessibleInterface* WindowFactory(const QString&, QObject* object) {
    // Returning null for every other object leaves it to Qt's other factories and built-in
    // interfaces.
    if (auto* widget = dynamic_cast<UIWindowWidget*>(object)) {
        return new UIWindowAccessible(widget);
    }
    return nullptr;
}

} // namespace

void InstallUIAccessibility() {
    // The flag makes repeated calls harmless; it is not guarded, matching the UI-thread-only rule.
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(WindowFactory);
        installed = true;
    }
}

QAccessibleInterface* CreateControlAccessible(CControlUI* control) {
    // Only allocates; CControlUI::Accessible decides when this is called.
    return new UIControlAccessible(control);
}

void NotifyAccessibleChange(CControlUI* control, UIAccessibleChange change) {
    // HasAccessible keeps a notification from creating an interface that no one has asked for yet.
    if (control == nullptr || !control->HasAccessible() || !QAccessible::isActive()) {
        return;
    }
    QAccessibleInterface* target = control->Accessible();
    switch (change) {
    case UIAccessibleChange::Name: {
        QAccessibleEvent event(target, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
        break;
    }
    case UIAccessibleChange::State: {
        QAccessible::State changed;
        // The caller does not say which state changed, so every flag a control change might affect
        // is reported as possibly changed.
        changed.invisible = changed.disabled = changed.checked = changed.selected = changed.pressed = true;
        changed.active = true;
        QAccessibleStateChangeEvent event(target, changed);
        QAccessible::updateAccessibility(&event);
        break;
    }
    case UIAccessibleChange::Value: {
        QAccessibleValueInterface* value = target->valueInterface();
        // A control without a value interface sends an empty QVariant.
        QAccessibleValueChangeEvent event(target, value != nullptr ? value->currentValue() : QVariant());
        QAccessible::updateAccessibility(&event);
        break;
    }
    case UIAccessibleChange::Focus: {
        QAccessibleEvent event(target, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
        break;
    }
    }
}
