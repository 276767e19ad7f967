/*
 * Imitates shaders and their manager without any real effect code. A test shader fills a
 * material's shader record from lists of declared parameters and techniques, and counts the calls
 * it gets. The manager owns the shaders and finds them by name.
 */
#include "engine/testing/ZMTestShaderManager.h"

#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMObject.h"

#include <cstring>

void ZMTestShader::BuildParameters(ZMObject *iMaterial, ZMShaderRecord &ioRecord) {
    // Counted before the checks, so builds that add nothing are included.
    ++m_Builds;
    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    if (!link || !link->CreateValueParameter || !iMaterial)
        return;
    ZMContext *context = iMaterial->GetContext();
    for (const Parameter &declared : m_Parameters) {
        // Parameters already in the record are kept: with "Gloss" present and "Gloss" and "Tint"
        // declared, only "Tint" is created. Empty places and unnamed parameters never match.
        BOOL present = FALSE;
        for (int i = 0; i < ioRecord.m_Parameters.Size(); ++i)
            present |= ioRecord.m_Parameters[i] && ioRecord.m_Parameters[i]->GetName() &&
                       strcmp(ioRecord.m_Parameters[i]->GetName(), declared.name.c_str()) == 0;
        if (present)
            continue;
        if (ZMObject *parameter =
                link->CreateValueParameter(context, declared.type, iMaterial->IsDynamic())) {
            parameter->SetName(declared.name.c_str());
            ioRecord.m_Parameters.PushBack(parameter);
        }
    }
}

void ZMTestShader::SelectTechnique(ZMShaderRecord &ioRecord) {
    ++m_Selections;
    // A name outranks the index: it gives the matching position, or -1 if unknown. Without a name,
    // only an index past the end is reset: with 2 techniques, 2 becomes -1 and 1 stays.
    if (ioRecord.m_TechniqueName.Length() > 0) {
        ioRecord.m_TechniqueIndex = -1;
        for (size_t i = 0; i < m_Techniques.size(); ++i)
            if (m_Techniques[i] == ioRecord.m_TechniqueName.CStr())
                ioRecord.m_TechniqueIndex = int(i);
    } else if (ioRecord.m_TechniqueIndex >= GetTechniqueCount()) {
        ioRecord.m_TechniqueIndex = -1;
    }
}

ZMTestShaderManager::ZMTestShaderManager(ZMContext *iContext)
    : ZMShaderManagerBase(iContext, ZM_SHADERMANAGER_GUID, "Test Shader Manager") {
    // The constructor registers the manager itself, so callers must not do it again.
    iContext->RegisterNewManager(this);
}

ZMShader *ZMTestShaderManager::GetShaderByName(const char *iName) {
    for (const std::unique_ptr<ZMTestShader> &shader : m_Shaders)
        if (iName && shader->GetName() == std::string(iName))
            return shader.get();
    return nullptr;
}

ZMTestShader *ZMTestShaderManager::AddShader(std::unique_ptr<ZMTestShader> iShader) {
    m_Shaders.push_back(std::move(iShader));
    // The pointer stays valid as the list grows, since only the owning pointers move.
    return m_Shaders.back().get();
}
