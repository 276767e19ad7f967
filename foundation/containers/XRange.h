#pragma once
// Range-based for over the engine's arrays: `for (T &x : array)` walks
// Begin() to End(). Growing the array inside the loop invalidates it.

#include "foundation/containers/XArray.h"
#include "foundation/containers/XClassArray.h"
#include "foundation/containers/XSArray.h"

template <class T> T *begin(const XArray<T> &iArray) {
    return iArray.Begin();
}
template <class T> T *end(const XArray<T> &iArray) {
    return iArray.End();
}
template <class T> T *begin(const XClassArray<T> &iArray) {
    return iArray.Begin();
}
template <class T> T *end(const XClassArray<T> &iArray) {
    return iArray.End();
}
template <class T> T *begin(const XSArray<T> &iArray) {
    return iArray.Begin();
}
template <class T> T *end(const XSArray<T> &iArray) {
    return iArray.End();
}
