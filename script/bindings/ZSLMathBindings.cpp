// The registration of the math types' float members.

#include "script/bindings/ZSLMathBindings.h"

void ZSLRegisterFloatMembers(ZSLManager &iManager, const char *iClass, std::span<const char *const> iNames) {
    int offset = 0;
    for (const char *name : iNames) {
        iManager.RegisterMember(iClass, name, "float", offset);
        offset += int(sizeof(float));
    }
}
