#pragma once
#include "ui/CControlUI.h"

// Text (and the base's images) without interaction.
class CLabelUI : public CControlUI {
public:
    CLabelUI();
    const char* GetClass() const override;         // "LabelUI"
    void* GetInterface(const char* name) override; // "Label"
    SIZE EstimateSize(SIZE available) override;
    void PaintText(QPainter& painter) override;
};
