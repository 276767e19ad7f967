#pragma once
// Position-based operations on the small pointer arrays that behaviors
// keep their pins, sub-behaviors, links and operations in. Invalid
// positions give null, -1 or FALSE and change nothing.

#include "foundation/containers/XSArray.h"

template <class T> T *ZMArrayAt(const XSArray<T *> &iArray, int iPos) {
    return iPos >= 0 && iPos < iArray.Size() ? iArray[iPos] : nullptr;
}

// -1 for null or absent.
template <class T> int ZMArrayPosition(const XSArray<T *> &iArray, const T *iElement) {
    if (!iElement)
        return -1;
    T **found = iArray.Find(const_cast<T *>(iElement));
    return found == iArray.End() ? -1 : static_cast<int>(found - iArray.Begin());
}

// The previous element.
template <class T> T *ZMArrayReplace(XSArray<T *> &ioArray, int iPos, T *iElement) {
    if (iPos < 0 || iPos >= ioArray.Size())
        return nullptr;
    T *previous = ioArray[iPos];
    ioArray[iPos] = iElement;
    return previous;
}

// A position equal to the size appends.
template <class T> BOOL ZMArrayInsert(XSArray<T *> &ioArray, int iPos, T *iElement) {
    if (iPos < 0 || iPos > ioArray.Size())
        return FALSE;
    ioArray.Insert(ioArray.Begin() + iPos, iElement);
    return TRUE;
}

// The element taken out.
template <class T> T *ZMArrayRemove(XSArray<T *> &ioArray, int iPos) {
    if (iPos < 0 || iPos >= ioArray.Size())
        return nullptr;
    T *element = ioArray[iPos];
    ioArray.RemoveAt(ioArray.Begin() + iPos);
    return element;
}
