/*
 * Maps a layout tag to a newly allocated control through a linear search of a fixed table that
 * pairs tag names with creation functions; the control returned is allocated with new.
 */
#include "ui/ControlFactory.h"

#include <cstring>

#include "ui/CActiveXUI.h"
#include "ui/CButtonUI.h"
#include "ui/CContainerUI.h"
#include "ui/CLabelUI.h"
#include "ui/CListUI.h"
#include "ui/COptionUI.h"
#include "ui/CProgressUI.h"
#include "ui/CSliderUI.h"

namespace {

// One instantiation per control type gives each table entry a plain function pointer.
template <typename T> CControlUI* Make() {
    return new T();
}

struct Entry {
    const char* tag;
    CControlUI* (*create)();
};

constexpr Entry TAGS[] = {
    {"Control", Make<CControlUI>},
    {"Container", Make<CContainerUI>},
    {"VerticalLayout", Make<CVerticalLayoutUI>},
    {"HorizontalLayout", Make<CHorizontalLayoutUI>},
    {"Label", Make<CLabelUI>},
    {"Button", Make<CButtonUI>},
    {"Option", Make<COptionUI>},
    {"Progress", Make<CProgressUI>},
    {"Slider", Make<CSliderUI>},
    {"List", Make<CListUI>},
    {"ListContainerElement", Make<CListContainerElementUI>},
    {"ActiveX", Make<CActiveXUI>},
};

} // namespace

CControlUI* ControlFactory::Create(const char* tag) {
    if (tag == nullptr) {
        return nullptr;
    }
    // Comparison is exact and case-sensitive; an unknown tag returns null and allocates nothing.
    for (const Entry& entry : TAGS) {
        if (std::strcmp(entry.tag, tag) == 0) {
            return entry.create();
        }
    }
    return nullptr;
}
