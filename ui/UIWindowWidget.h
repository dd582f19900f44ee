#pragma once
// The native surface of one CWindowWnd: a frameless top-level QWidget that turns the
// window system's events into window messages for its window and paints the window's
// controls. It reaches its CWindowWnd only through the handle registry, so it stays
// harmless after the window is destroyed (it is then deleted from the event loop).
// UI thread only.
#include <QPoint>
#include <QWidget>

#include "platform/WinTypes.h"

class CWindowWnd;

class UIWindowWidget : public QWidget {
public:
    UIWindowWidget(QWidget* owner, Qt::WindowFlags flags);
    void SetHandle(HWND value) { window = value; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    CWindowWnd* Window() const;
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam);
    // Mouse and key input: dropped while the window is disabled, offered to the paint
    // manager's pre-message filters, and sent to the window only if none consumed it.
    void SendInput(UINT message, WPARAM wParam, LPARAM lParam);
    bool StartCaptionDrag(const QPoint& globalPos);

    HWND window = nullptr;
    bool captionPress = false;   // the left press went to the caption: its release is not the client's
    bool followingMouse = false; // moving the window ourselves where the window manager cannot
    QPoint dragOffset;           // pointer position relative to the window's top-left corner
};
