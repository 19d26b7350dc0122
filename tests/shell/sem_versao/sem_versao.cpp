// A module library for the about box's tests that loads but has no VersaoModulo export.
extern "C" __attribute__((visibility("default"))) int ModuloSemVersao() {
    return 1;
}
