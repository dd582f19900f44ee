/*
 * Keeps the map from handle numbers to window entries under one mutex. Every public method locks
 * it, and the private Find expects its caller to hold it already. Handles come from a counter
 * starting at 1, so none is null and none is issued twice while the process runs.
 */
#include "platform/WindowRegistry.h"

WindowRegistry& WindowRegistry::Instance() {
    // A function-local static, built once on the first call even if several threads reach it
    // together.
    static WindowRegistry registry;
    return registry;
}

HWND WindowRegistry::Register(IWindowTarget* target, QWidget* widget) {
    std::lock_guard lock(mutex);
    const uintptr_t handle = nextHandle++;
    entries[handle] = Entry{target, widget};
    return reinterpret_cast<HWND>(handle);
}

bool WindowRegistry::Unregister(HWND window) {
    std::lock_guard lock(mutex);
    return entries.erase(reinterpret_cast<uintptr_t>(window)) != 0;
}

// Takes no lock because it is called only from methods that already hold the mutex, and std::mutex
// is not recursive.
const WindowRegistry::Entry* WindowRegistry::Find(HWND window) const {
    auto it = entries.find(reinterpret_cast<uintptr_t>(window));
    return it == entries.end() ? nullptr : &it->second;
}

bool WindowRegistry::Contains(HWND window) const {
    std::lock_guard lock(mutex);
    return Find(window) != nullptr;
}

IWindowTarget* WindowRegistry::Target(HWND window) const {
    std::lock_guard lock(mutex);
    const Entry* entry = Find(window);
    return entry ? entry->target : nullptr;
}

QWidget* WindowRegistry::Widget(HWND window) const {
    std::lock_guard lock(mutex);
    const Entry* entry = Find(window);
    return entry ? entry->widget.data() : nullptr;
}

// A linear scan of all entries; a widget Qt has deleted no longer matches, since its QPointer
// reads null.
HWND WindowRegistry::Handle(const QWidget* widget) const {
    if (widget == nullptr) {
        return nullptr;
    }
    std::lock_guard lock(mutex);
    for (const auto& [handle, entry] : entries) {
        if (entry.widget == widget) {
            return reinterpret_cast<HWND>(handle);
        }
    }
    return nullptr;
}

// Only direct Qt children are listed, and DestroyWindow reaches grandchildren by recursing. An
// owner whose widget is gone has none.
std::vector<HWND> WindowRegistry::Owned(HWND owner) const {
    std::lock_guard lock(mutex);
    std::vector<HWND> owned;
    const Entry* ownerEntry = Find(owner);
    if (ownerEntry == nullptr || ownerEntry->widget.isNull()) {
        return owned;
    }
    for (const auto& [handle, entry] : entries) {
        if (!entry.widget.isNull() && entry.widget->parentWidget() == ownerEntry->widget) {
            owned.push_back(reinterpret_cast<HWND>(handle));
        }
    }
    return owned;
}

bool WindowRegistry::BeginDestroy(HWND window) {
    std::lock_guard lock(mutex);
    auto it = entries.find(reinterpret_cast<uintptr_t>(window));
    // The entry stays marked until Unregister removes it, so a second call during the teardown
    // returns false.
    if (it == entries.end() || it->second.destroying) {
        return false;
    }
    it->second.destroying = true;
    return true;
}

bool WindowRegistry::IsEnabled(HWND window) const {
    std::lock_guard lock(mutex);
    const Entry* entry = Find(window);
    return entry != nullptr && entry->enabled;
}

void WindowRegistry::SetEnabled(HWND window, bool enabled) {
    std::lock_guard lock(mutex);
    auto it = entries.find(reinterpret_cast<uintptr_t>(window));
    if (it != entries.end()) {
        it->second.enabled = enabled;
    }
}
