#include "foundation/containers/XArray.h"

// Compared rather than subtracted: the difference of two ints can overflow.
int XIntCompare(const void *a, const void *b) {
    int x = *static_cast<const int *>(a);
    int y = *static_cast<const int *>(b);
    return (x > y) - (x < y);
}
