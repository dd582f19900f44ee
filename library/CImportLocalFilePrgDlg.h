#pragma once
// The folder import's modal progress dialog ("progressDlg.xml"): "PrgText" reads "j / N"
// and the bar "PrgControl" runs from 0 to its maximum as the import worker reports. The
// worker closes it with a posted WM_CLOSE; it deletes itself when its window is gone. When
// the worker reported files it could not import, the dialog says so and stays up a few
// seconds before it closes. UI thread only.
#include "windows/CAuxiliaryWnd.h"

class CProgressUI;

class CImportLocalFilePrgDlg : public CAuxiliaryWnd {
public:
    static constexpr const char* SKIN_FILE = "progressDlg.xml";
    // How long the note about files left out stays readable before the dialog closes.
    static constexpr UINT SKIPPED_NOTE_MS = 3000;

    CImportLocalFilePrgDlg() : CAuxiliaryWnd("ImportLocalFilePrgDlg", false) {}

protected:
    const char* GetWindowClassName() const override { return "UIProgress"; }
    void OnLayoutReady() override;
    bool HandleOwnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    // WM_IMPORT_TOTAL: wParam files found, lParam files left out (path too long for the
    // library, or a name that is not UTF-8).
    void OnImportTotal(WPARAM wParam, LPARAM lParam);
    // WM_IMPORT_PROGRESS: wParam files added so far, from 1 up.
    void OnImportProgress(WPARAM wParam);
    void ShowProgressText(int done);
    // True when the close is put off so that the note about files left out can be read.
    bool PutOffClose();

    CControlUI* progressText = nullptr; // "PrgText", owned by the paint manager
    CProgressUI* progressBar = nullptr; // "PrgControl", owned by the paint manager
    int total = 0;                      // files found; 0 until WM_IMPORT_TOTAL
    int skipped = 0;                    // files left out
    bool closePutOff = false;
};
