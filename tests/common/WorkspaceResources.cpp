// The program's compiled-in pictures and bitmaps, registered before any test runs.
void initWrenfoldResources();

namespace {
const bool resourcesRegistered = [] {
    initWrenfoldResources();
    return true;
}();
} // namespace
