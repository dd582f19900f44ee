#pragma once
#include "ui/CButtonUI.h"

// A button with a selected state. It toggles before it sends "click", so IsSelected
// during the click tells the new state. Options that share a `group` select one at a time.
class COptionUI : public CButtonUI {
public:
    ~COptionUI() override;
    const char* GetClass() const override;         // "OptionUI"
    void* GetInterface(const char* name) override; // "Option"
    bool Activate() override;
    bool IsSelected() const { return selected; }
    void Selected(bool value, bool notify = true);
    CStdString GetGroup() const { return group; }
    void SetGroup(const CStdString& value);
    void SetAttribute(const char* name, const char* value) override;
    void PaintStatusImage(QPainter& painter) override;

protected:
    bool selected = false;
    CStdString group;
    CStdString selectedImage;
    CStdString selectedHotImage;
    uint32_t selectedBkColor = 0;
    uint32_t selectedTextColor = 0;
};
