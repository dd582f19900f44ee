// Process entry: skin location, the single-instance guard, the main window and the
// message loop. Arguments are ignored and every path ends with exit code 0.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>

#include "app/CSingleInstance.h"
#include "app/CVoradAde.h"
#include "platform/Messages.h"
#include "platform/WindowOps.h"
#include "ui/CPaintManagerUI.h"

namespace {

constexpr DWORD MAIN_WINDOW_STYLE = WS_VISIBLE | WS_OVERLAPPEDWINDOW;

void ReportMissingLayout() {
    QMessageBox::critical(nullptr, CVoradAde::TITLE,
                          QString::fromUtf8("无法加载界面文件 VoradAde.xml。\n请重新安装 Orvane：程序目录中的 "
                                            "skin 文件夹和 DefaultSkin.dll 可能已损坏。"));
}

// Nothing is torn down at exit: the library is saved whenever it changes, and the player
// and audio threads may still be running. Ending here keeps their state out of the way
// of the destructors of the objects they use.
[[noreturn]] void EndProcess() {
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv) {
    // The embedded browser needs this before the application object exists. Its sandbox
    // refuses to start for root, which would take the whole program down with it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(CVoradAde::TITLE);
    QApplication::setQuitOnLastWindowClosed(false);

    CPaintManagerUI::SetInstance(nullptr);
    CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath() + "skin");
    CPaintManagerUI::SetResourceZip("DefaultSkin.dll", true);

    CSingleInstance guard;
    if (guard.IsAnotherInstanceRunning()) {
        guard.ActivateFirstInstance();
        EndProcess();
    }

    auto* frame = new CVoradAde();
    frame->SetSkinPath(CVoradAde::SKIN_FILE);
    frame->Create(nullptr, "", MAIN_WINDOW_STYLE, 0, 0, 0, 0, 0);
    if (!frame->HasLayout()) {
        ReportMissingLayout();
        EndProcess();
    }
    guard.SaveMainWindow(frame->GetHWND());
    frame->CenterWindow();
    ShowWindow(frame->GetHWND(), SW_SHOWNORMAL);

    CPaintManagerUI::MessageLoop();
    EndProcess();
}
