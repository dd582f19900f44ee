#pragma once
// Layout arithmetic shared by the containers: how a row or a column of children divides
// the length of its main axis.
#include <vector>

// One child along the main axis, in logical pixels. `fixed` 0 means the child takes a
// share of the free length, kept within minSize..maxSize; margins are its padding
// before and after it.
struct UIAxisSlot {
    int fixed = 0;
    int minSize = 0;
    int maxSize = 9999;
    int marginBefore = 0;
    int marginAfter = 0;
    int size = 0; // the result
};

// Sets each slot's size. Fixed slots keep theirs; the rest split what is left of
// `available` after fixed sizes, margins and the `gap` between neighbours, evenly
// except where a limit holds one back. Returns the total length used, which exceeds
// `available` when the fixed sizes or minimums do.
int DistributeAxis(std::vector<UIAxisSlot>& slotList, int available, int gap);
