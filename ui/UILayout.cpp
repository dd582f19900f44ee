#include "ui/UILayout.h"

#include <algorithm>

int DistributeAxis(std::vector<UIAxisSlot>& slotList, int available, int gap) {
    if (slotList.empty()) {
        return 0;
    }
    int used = gap * static_cast<int>(slotList.size() - 1);
    std::vector<UIAxisSlot*> open;
    for (UIAxisSlot& slot : slotList) {
        used += slot.marginBefore + slot.marginAfter;
        if (slot.fixed > 0) {
            slot.size = slot.fixed;
            used += slot.fixed;
        } else {
            open.push_back(&slot);
        }
    }
    // A share below a minimum or above a maximum pins that slot at its limit and leaves
    // the rest to the others; repeat until every remaining share fits. Minimums are
    // settled first so that pinning one never pushes another under its own.
    int free = available - used;
    while (!open.empty()) {
        const int share = std::max(free, 0) / static_cast<int>(open.size());
        auto pinned =
            std::partition(open.begin(), open.end(), [&](UIAxisSlot* s) { return share >= s->minSize; });
        if (pinned == open.end()) {
            pinned =
                std::partition(open.begin(), open.end(), [&](UIAxisSlot* s) { return share <= s->maxSize; });
            if (pinned == open.end()) {
                break;
            }
            for (auto it = pinned; it != open.end(); ++it) {
                (*it)->size = (*it)->maxSize;
                free -= (*it)->maxSize;
            }
        } else {
            for (auto it = pinned; it != open.end(); ++it) {
                (*it)->size = (*it)->minSize;
                free -= (*it)->minSize;
            }
        }
        open.erase(pinned, open.end());
    }
    if (!open.empty()) {
        const int count = static_cast<int>(open.size());
        const int share = std::max(free, 0) / count;
        int rest = std::max(free, 0) - share * count;
        // The pixels that do not divide evenly go one each to the first slots in order.
        std::sort(open.begin(), open.end());
        for (UIAxisSlot* slot : open) {
            slot->size = share + (rest > 0 && share < slot->maxSize ? 1 : 0);
            rest -= slot->size - share;
        }
    }
    int total = gap * static_cast<int>(slotList.size() - 1);
    for (const UIAxisSlot& slot : slotList) {
        total += slot.marginBefore + slot.size + slot.marginAfter;
    }
    return total;
}
