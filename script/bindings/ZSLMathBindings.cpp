// The registration loops of the math binders.

#include "script/bindings/ZSLMathBindings.h"

void ZSLRegisterMethods(ZSLManager &iManager, const char *iClass, std::span<const ZSLBinding> iRows,
                        BOOL iStatic) {
    for (const ZSLBinding &row : iRows) {
        const char *const *a = row.arguments;
        iManager.RegisterMethod(iClass, row.name, iStatic, &row.function, !iStatic, row.ArgumentCount(),
                                row.result, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    }
}

void ZSLRegisterGlobals(ZSLManager &iManager, std::span<const ZSLBinding> iRows) {
    for (const ZSLBinding &row : iRows) {
        const char *const *a = row.arguments;
        iManager.RegisterGlobalFunction(row.name, &row.function, FALSE, row.ArgumentCount(), row.result, a[0],
                                        a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    }
}

void ZSLRegisterFloatMembers(ZSLManager &iManager, const char *iClass, std::span<const char *const> iNames) {
    int offset = 0;
    for (const char *name : iNames) {
        iManager.RegisterMember(iClass, name, "float", offset);
        offset += int(sizeof(float));
    }
}
