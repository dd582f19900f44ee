#pragma once
// gtest_main gives the test executable no place to build a QApplication before the tests
// run, so every test that needs one (widgets, events, timers) calls this first.
#include <functional>

class QApplication;

// The executable's one QApplication, created on the first call on the calling thread
// (which must be the test's main thread). Qt's offscreen platform is chosen unless the
// environment names another. The object lives until the process ends.
QApplication* EnsureTestApp();

// Processes events until `done` holds or the time is up.
void PumpEventsUntil(const std::function<bool()>& done, int timeoutMs = 2000);
// Lets every posted message and queued notification through.
void SettleEvents();
