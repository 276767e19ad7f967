#pragma once
// Runs a call on a thread of a small stack: a walk that nests once per level
// of a deep structure overflows it long before it would overflow the main
// thread's, so some thousands of levels show what a hundred thousand would do
// on the main thread.

#include <pthread.h>

#include <functional>

constexpr size_t kZMSmallStackBytes = 256 * 1024;

// FALSE when the thread could not be made.
inline bool ZMRunOnSmallStack(const std::function<void()> &iCall) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setstacksize(&attributes, kZMSmallStackBytes);
    pthread_t thread;
    auto run = [](void *iArgument) -> void * {
        (*static_cast<const std::function<void()> *>(iArgument))();
        return nullptr;
    };
    const bool made =
        pthread_create(&thread, &attributes, run, const_cast<std::function<void()> *>(&iCall)) == 0;
    if (made)
        pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return made;
}
