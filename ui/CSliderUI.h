#pragma once
#include "ui/CProgressUI.h"

// A progress bar with a thumb. While the thumb is dragged it sends "valuechanging" for
// each change and, on release, one "valuechanged" if the value moved. A press on the
// track jumps there and sends "valuechanging" then "valuechanged". Without cross-mid
// permission the thumb cannot go past the mid value, dragged or sent to the track.
// Values set from code never notify.
class CSliderUI : public CProgressUI {
public:
    const char* GetClass() const override;         // "SliderUI"
    void* GetInterface(const char* name) override; // "Slider"
    bool IsSliding() const { return sliding; }
    bool IsAllowCrossMid() const { return allowCrossMid; }
    void SetAllowCrossMid(bool value) { allowCrossMid = value; }
    int GetStep() const { return step; }
    void SetStep(int value) { step = value < 1 ? 1 : value; }
    SIZE GetThumbSize() const { return thumbSize; }
    RECT GetThumbRect() const;
    // A change made for the user (assistive technology, keys): limited by the cross-mid
    // rule, and notified with "valuechanging" then "valuechanged" when the value moved.
    void SetValueAsUser(int newValue);
    void SetAttribute(const char* name, const char* value) override;
    void DoEvent(TEventUI& event) override;
    void PaintStatusImage(QPainter& painter) override;

protected:
    RECT BandRect(int bandValue) const override;
    int ValueToX(int position) const; // client x of the thumb's centre at a value
    int ValueAtX(int x) const;        // value under a client x, limited by the cross-mid rule
    int Limited(int candidate) const; // within min..max, on a step, and not past mid if so set
    // Moves the value for the user and sends "valuechanging"; false if it did not move.
    bool ChangeValue(int newValue);

    bool sliding = false;
    bool allowCrossMid = true;
    bool hotThumb = false;
    bool changedWhileSliding = false;
    int grabOffset = 0; // pointer x minus the thumb centre's x when the thumb was pressed
    int step = 1;
    SIZE thumbSize{12, 12};
    CStdString thumbImage;
    CStdString thumbHotImage;
    CStdString thumbPushedImage;
    uint32_t thumbColor = 0;
};
