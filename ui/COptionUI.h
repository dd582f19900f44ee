#pragma once
#include "ui/CButtonUI.h"

// A button with a selected state. It toggles before it sends "click", so IsSelected
// during the click tells the new state. Options that share a `group` under the same
// window select one at a time: a grouped option stays selected when clicked again.
class COptionUI : public CButtonUI {
public:
    const char* GetClass() const override;         // "OptionUI"
    void* GetInterface(const char* name) override; // "Option"
    bool Activate() override;
    bool IsSelected() const { return selected; }
    // Selecting deselects the others of the group. With `notify`, each option whose
    // state changed sends "selectchanged".
    void Selected(bool value, bool notify = true);
    CStdString GetGroup() const { return group; }
    void SetGroup(const CStdString& value);
    void SetAttribute(const char* name, const char* value) override;
    void DoInit() override;

protected:
    Look CurrentLook() const override;
    uint32_t StateTextColor() const override;

    bool selected = false;
    CStdString group;
    CStdString selectedImage;
    CStdString selectedHotImage;
    uint32_t selectedBkColor = 0;
    uint32_t selectedTextColor = 0;

private:
    void DeselectGroupMates(bool notify);
};
