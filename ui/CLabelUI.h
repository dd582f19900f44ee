#pragma once
#include "ui/CControlUI.h"

// Text (and the base's images) without interaction. The base control already draws
// text, colours and images; a label is the named kind layouts and code ask for.
class CLabelUI : public CControlUI {
public:
    const char* GetClass() const override;         // "LabelUI"
    void* GetInterface(const char* name) override; // "Label"
};
