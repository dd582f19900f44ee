// Every test executable runs headless and stays on this machine, whether CTest starts it
// or a developer does: no display, no sound card, no site beyond 127.0.0.1. Set before
// main, so that the first QApplication, SDL or browser sees it; a variable the caller set
// already is left alone.
#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("ORVANE_SITE", "http://127.0.0.1:9", 0);
        // The browser's sandbox cannot start for root.
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }
};

const TestEnvironment environment;

} // namespace

// LeakSanitizer reads this hook at exit in the sanitizer build. Fontconfig keeps blocks of
// its parsed configuration where the leak checker cannot see them from a root; they are
// allocated once, when Qt first loads the font database for drawn text, and belong to the
// system library, not to this program.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
