// Leak reports are made at exit, after SDL has unloaded the GL and sound drivers it opened,
// so their leaks would show up nameless. Keeping the drivers mapped lets the reports name
// them, and tools/lsan.supp files those leaks as the drivers'.
#include <dlfcn.h>

#include <string>

namespace {

const bool kDriversKept = [] {
    for (const char* lib : {"libEGL.so.1", "libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0",
                            "libasound.so.2", "libpulse.so.0", "libpulse-simple.so.0"})
        dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/dri", "/usr/lib/aarch64-linux-gnu/dri",
                            "/usr/lib64/dri", "/usr/lib/dri"})
        if (dlopen((std::string(dir) + "/swrast_dri.so").c_str(), RTLD_LAZY | RTLD_NODELETE)) break;
    return true;
}();

}  // namespace
