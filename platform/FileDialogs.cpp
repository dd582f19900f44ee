#include "platform/FileDialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>

#include "platform/Messages.h"

namespace {

// Qt's own dialog, not the desktop's: its filters match names ignoring letter case (the
// GTK dialog's do not, and "A.MP3" must show under "*.mp3"), and it behaves the same on
// every desktop.
constexpr QFileDialog::Options DIALOG_OPTIONS = QFileDialog::DontUseNativeDialog;

std::string ChosenPath(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    // The bytes the file system knows the path by, so that it can be opened again.
    return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

} // namespace

std::string GetOpenFileName(HWND owner, const std::vector<FileDialogFilter>& filters) {
    QFileDialog dialog(WidgetFromHandle(owner));
    dialog.setOptions(DIALOG_OPTIONS);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Each label already names its pattern; Qt takes the pattern from the last brackets, so
    // the label is shown as it is only when it ends in exactly that pattern.
    QStringList nameFilters;
    for (const FileDialogFilter& filter : filters) {
        const QString label = QString::fromStdString(filter.label);
        const QString pattern = QString::fromStdString(filter.pattern);
        nameFilters << (label.endsWith("(" + pattern + ")") ? label : label + " (" + pattern + ")");
    }
    dialog.setNameFilters(nameFilters);
    return ChosenPath(dialog);
}

std::string BrowseForFolder(HWND owner, const std::string& title) {
    QFileDialog dialog(WidgetFromHandle(owner), QString::fromStdString(title));
    dialog.setOptions(DIALOG_OPTIONS | QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    return ChosenPath(dialog);
}
