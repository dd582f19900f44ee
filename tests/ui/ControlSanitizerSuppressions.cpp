// LeakSanitizer reads this hook at exit in the sanitizer build. Fontconfig keeps blocks
// of its parsed configuration where the leak checker cannot see them from a root; they
// are allocated once, when Qt first loads the font database for drawn text, and belong to
// the system library, not to this program.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
