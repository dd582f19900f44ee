#pragma once
// Builds a control tree from a layout file of the skin (see skin/README.md): the
// <Window> element's attributes go to the paint manager, every other element becomes a
// control of the class its tag names.
#include "ui/UIBase.h"

class CDialogBuilder {
public:
    // `file` is a layout file name under the resource path (or in the archive). Returns
    // the root control, or null when the file is missing or cannot be parsed. The tree is
    // not attached; the caller hands it to AttachDialog or to a parent.
    CControlUI* Create(const CStdString& file, const char* type = nullptr,
                       IDialogBuilderCallback* callback = nullptr, CPaintManagerUI* manager = nullptr,
                       CControlUI* parent = nullptr);
    // The same from layout text in memory.
    CControlUI* CreateFromText(const CStdString& xml, IDialogBuilderCallback* callback = nullptr,
                               CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
};
