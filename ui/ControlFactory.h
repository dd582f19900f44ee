#pragma once
// Layout-file tags to new controls: Control, Container, VerticalLayout,
// HorizontalLayout, Label, Button, Option, Progress, Slider, List,
// ListContainerElement and ActiveX (see skin/README.md).
class CControlUI;

class ControlFactory {
public:
    // A new control for the tag (exact spelling), or null for a tag the toolkit does not know.
    static CControlUI* Create(const char* tag);
};
