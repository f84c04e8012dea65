// Under LeakSanitizer: fontconfig, below Qt's font lookup, keeps a few
// allocations that it never frees.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
