#pragma once
#include "ui/CProgressUI.h"

// A progress bar with a thumb. While the thumb is dragged it sends "valuechanging" for
// each change; on release, or on a click on the track, it sends one "valuechanged".
// Without cross-mid permission the thumb cannot go past the mid value.
class CSliderUI : public CProgressUI {
public:
    const char* GetClass() const override;         // "SliderUI"
    void* GetInterface(const char* name) override; // "Slider"
    bool IsSliding() const { return sliding; }
    bool IsAllowCrossMid() const { return allowCrossMid; }
    void SetAllowCrossMid(bool value) { allowCrossMid = value; }
    int GetStep() const { return step; }
    void SetStep(int value) { step = value; }
    SIZE GetThumbSize() const { return thumbSize; }
    RECT GetThumbRect() const;
    void SetAttribute(const char* name, const char* value) override;
    void DoEvent(TEventUI& event) override;
    void PaintStatusImage(QPainter& painter) override;

protected:
    int ValueAtX(int x) const;   // value under a client x, limited by the cross-mid rule
    int Limited(int candidate) const;

    bool sliding = false;
    bool allowCrossMid = true;
    bool hotThumb = false;
    int step = 1;
    SIZE thumbSize{12, 12};
    CStdString thumbImage;
    CStdString thumbHotImage;
    CStdString thumbPushedImage;
    uint32_t thumbColor = 0;
};
