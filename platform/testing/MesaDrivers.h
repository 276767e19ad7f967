#pragma once
// Test helper of the modules that draw with Mesa. Mesa unloads its driver
// and its EGL library when a display is terminated (ours at exit, SDL's when
// its video ends) and leaves a few bytes behind; LeakSanitizer then finds
// them in code no longer mapped, which it can neither name nor be told to
// ignore (scripts/lsan-libraries.supp names Mesa's libraries). Keeping them
// loaded lets it name them. Call it once a test has drawn (its fixture's
// TearDown).

#include <dlfcn.h>
#include <link.h>

#include <cstring>

inline void KeepMesaDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *) {
            const char *name = info->dlpi_name;
            if (name && (strstr(name, "_dri.so") || strstr(name, "libgallium") ||
                         strstr(name, "libEGL_mesa") || strstr(name, "libglapi")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
