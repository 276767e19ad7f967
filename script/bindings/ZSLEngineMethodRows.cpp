// The registration loop of the engine-class binders.

#include "script/bindings/ZSLEngineMethodRows.h"

// Hands each row to RegisterMethod with all eight argument slots, whatever its count, and passes
// the thunk by its address inside the row.
void ZSLRegisterMethodRows(ZSLManager &iManager, const char *iClass, std::span<const ZSLMethodRow> iRows) {
    for (const ZSLMethodRow &row : iRows) {
        const char *const *a = row.arguments;
        iManager.RegisterMethod(iClass, row.name, FALSE, &row.function, TRUE, row.count, row.result, a[0],
                                a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    }
}
