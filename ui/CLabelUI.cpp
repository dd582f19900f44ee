/*
 * Names the label class and answers the "Label" interface; other names go to the base.
 */
#include "ui/CLabelUI.h"

#include <cstring>

const char* CLabelUI::GetClass() const {
    return "LabelUI";
}

void* CLabelUI::GetInterface(const char* interfaceName) {
    if (std::strcmp(interfaceName, "Label") == 0) {
        return this;
    }
    return CControlUI::GetInterface(interfaceName);
}
