/*
 * Turns the import worker's posted messages into the dialog's text and bar: WM_IMPORT_TOTAL stores
 * the found and skipped counts, each WM_IMPORT_PROGRESS rewrites the text and scales the bar by
 * total, and a WM_CLOSE is held back once by a timer when files were skipped. The text and bar
 * pointers come from OnLayoutReady and are checked before each use.
 */
#include "library/CImportLocalFilePrgDlg.h"

#include <cstdint>
#include <cstdio>

#include "platform/Messages.h"
#include "ui/CProgressUI.h"
#include "windows/WindowProtocol.h"

namespace {

// Id of the timer that posts WM_CLOSE again after the note delay; a WM_TIMER with any other id is
// left unhandled.
constexpr UINT_PTR CLOSE_TIMER = 1;
constexpr const char* SKIPPED_TIP =
    "这些文件的完整路径超过 259 字节，或文件名不是有效的 UTF-8 文本，无法存入音乐库。";

} // namespace

void CImportLocalFilePrgDlg::OnLayoutReady() {
    progressText = paintManager.FindControl("PrgText");
    if (CControlUI* bar = paintManager.FindControl("PrgControl")) {
        progressBar = static_cast<CProgressUI*>(bar->GetInterface("Progress"));
    }
}

bool CImportLocalFilePrgDlg::HandleOwnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
    case WM_IMPORT_TOTAL:
        OnImportTotal(wParam, lParam);
        return true;
    case WM_IMPORT_PROGRESS:
        OnImportProgress(wParam);
        return true;
    case WM_CLOSE:
        // Returning true swallows this close; the timer later posts WM_CLOSE again, and with
        // closePutOff now set PutOffClose returns false, so that close goes through.
        return PutOffClose();
    case WM_TIMER:
        if (wParam != CLOSE_TIMER) {
            return false;
        }
        KillTimer(GetHWND(), CLOSE_TIMER);
        ::PostMessage(GetHWND(), WM_CLOSE, 0, 0);
        return true;
    default:
        return false;
    }
}

void CImportLocalFilePrgDlg::OnImportTotal(WPARAM wParam, LPARAM lParam) {
    total = static_cast<int>(wParam);
    skipped = static_cast<int>(lParam);
    ShowProgressText(1);
}

void CImportLocalFilePrgDlg::OnImportProgress(WPARAM wParam) {
    const int done = static_cast<int>(wParam);
    ShowProgressText(done);
    // Example: done 5 of total 20 with a maximum of 1000 sets 5 * 1000 / 20 = 250; while total is
    // still 0 the bar is left alone, which also avoids a division by zero.
    if (progressBar != nullptr && total > 0) {
        // In 64 bits: a large maximum times the count must not overflow.
        progressBar->SetValue(static_cast<int>(int64_t{done} * progressBar->GetMaxValue() / total));
    }
}

void CImportLocalFilePrgDlg::ShowProgressText(int done) {
    if (progressText == nullptr) {
        return;
    }
    char text[128];
    if (skipped > 0) {
        std::snprintf(text, sizeof text, "%d / %d，跳过 %d 个无法导入的文件", done, total, skipped);
        progressText->SetToolTip(SKIPPED_TIP);
    } else {
        std::snprintf(text, sizeof text, "%d / %d", done, total);
    }
    progressText->SetText(text);
}

bool CImportLocalFilePrgDlg::PutOffClose() {
    if (skipped == 0 || closePutOff) {
        return false;
    }
    closePutOff = true;
    SetTimer(GetHWND(), CLOSE_TIMER, SKIPPED_NOTE_MS);
    return true;
}
