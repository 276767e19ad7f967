// The loops that give declaration rows to the script manager.

#include "script/manager/ZSLDeclarationRows.h"

#include "engine/core/ZMContext.h"

// iStatic decides two things at once: a static method is registered as such and gets no object.
// All nine argument texts are passed, null where unused, beside the count, so this call must grow
// with kMaxArguments.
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

// Unlike the registering loops, this one passes the function pointer itself and the argument
// array, not the pointer's address and single texts.
void ZSLDeclareMethods(ZSLManager &iManager, const char *iClass, std::span<const ZSLBinding> iRows) {
    for (const ZSLBinding &row : iRows)
        iManager.DeclareMethod(iClass, row.name, FALSE, row.function, TRUE, row.ArgumentCount(), row.result,
                               row.arguments);
}

void ZSLDeclareEnumRows(ZSLManager &iManager, const char *iEnum, std::span<const ZSLEnumRow> iRows) {
    // The enumeration is declared before its values, which refer to it by name.
    iManager.DeclareEnum(iEnum);
    for (const ZSLEnumRow &row : iRows)
        iManager.DeclareEnumValue(iEnum, row.name, row.value);
}

ZSLManager *ZSLFindManager(ZMContext *iContext) {
    return iContext ? static_cast<ZSLManager *>(iContext->GetManagerByGuid(ZSL_MANAGER_GUID)) : nullptr;
}
