// The building-block declarations of libraries, filed in the behavior
// library's declaration registry.
#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMPluginManager.h"

void ZMPluginManager::RegisterDeclarations(ZMDECLARATIONFCT iDeclarations, ZMPluginEntry *ioEntry) {
    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    // Without the registry nothing could take the declarations over.
    if (!iDeclarations || !ioEntry || !link || !link->FileObjectDeclaration)
        return;
    XObjectDeclarationArray declarations;
    iDeclarations(&declarations);
    for (int i = 0; i < declarations.Size(); ++i) {
        ZMGUID guid;
        if (link->FileObjectDeclaration(declarations[i], ioEntry->m_IndexInCategory, &guid) &&
            ioEntry->m_BehaviorsInfo)
            ioEntry->m_BehaviorsInfo->PushBack(guid);
    }
}

void ZMPluginManager::RemovePluginDeclarations(int iIndexInCategory) {
    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    if (link && link->RemoveObjectDeclarations)
        link->RemoveObjectDeclarations(iIndexInCategory);
}
