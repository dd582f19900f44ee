#pragma once
#include "ui/CLabelUI.h"

// A label that sends "click" when the left button is pressed and released over it (or
// Activate is called). Looks: normal, hot (pointer over it), pushed and disabled images
// and colours.
class CButtonUI : public CLabelUI {
public:
    CButtonUI();
    const char* GetClass() const override;         // "ButtonUI"
    void* GetInterface(const char* name) override; // "Button"
    bool Activate() override;
    void SetAttribute(const char* name, const char* value) override;
    void DoEvent(TEventUI& event) override;
    void PaintStatusImage(QPainter& painter) override;
    void PaintText(QPainter& painter) override;

    bool IsHot() const { return hot; }
    bool IsPushed() const { return pushed; }

protected:
    // One look of the button: a background colour (0 for none) and an image (empty:
    // the normal image).
    struct Look {
        uint32_t bkColor = 0;
        const CStdString* image = nullptr;
    };
    // The look and text colour for the current state; the option adds its selected ones.
    virtual Look CurrentLook() const;
    virtual uint32_t StateTextColor() const;

    bool hot = false;    // the pointer is over the button
    bool pushed = false; // the left button went down on it and is still held
    CStdString normalImage;
    CStdString hotImage;
    CStdString pushedImage;
    CStdString disabledImage;
    CStdString focusedImage;
    uint32_t hotBkColor = 0;
    uint32_t pushedBkColor = 0;
    uint32_t hotTextColor = 0;
    uint32_t pushedTextColor = 0;
};
