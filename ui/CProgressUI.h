#pragma once
#include "ui/CLabelUI.h"

// A horizontal bar: value between min and max drawn as the foreground band, and a mid
// value (for example how much of a stream has arrived) drawn as a second, lighter band.
// Setting values from code never notifies.
class CProgressUI : public CLabelUI {
public:
    const char* GetClass() const override;         // "ProgressUI"
    void* GetInterface(const char* name) override; // "Progress"
    int GetMinValue() const { return minValue; }
    void SetMinValue(int value);
    int GetMaxValue() const { return maxValue; }
    void SetMaxValue(int value);
    int GetValue() const { return value; }
    void SetValue(int value); // clamped to min..max
    int GetMidValue() const { return midValue; }
    void SetMidValue(int value); // clamped to min..max
    void SetAttribute(const char* name, const char* value) override;
    void PaintStatusImage(QPainter& painter) override;

protected:
    // The part of the bar from its start up to bandValue; the slider ends it at the
    // thumb's centre.
    virtual RECT BandRect(int bandValue) const;
    // Fills one band with its colour and draws its image clipped to it, so the image
    // keeps the bar's full proportions.
    void PaintBand(QPainter& painter, int bandValue, uint32_t color, const CStdString& image);
    void ClampValues();

    int minValue = 0;
    int maxValue = 100;
    int value = 0;
    int midValue = 0;
    uint32_t foreColor = 0; // value band
    uint32_t midColor = 0;  // mid band
    CStdString foreImage;
    CStdString midImage;
};
