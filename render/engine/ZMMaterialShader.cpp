// The material's shader record: which shader draws it, with which
// technique and parameter objects, and how the record is saved and loaded.

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMShaderManagerBase.h"
#include "engine/core/ZMVariable.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"

#include <cstring>

namespace {

// The saving and loading of the shader section must use this same identifier: a section that is
// not found under it counts as absent, and loading then frees the record.
constexpr DWORD kChunkShader = 0x20000;
// "Shader/When Saving a TMO" at this value leaves the textures that shader
// parameters name out of the saved dependencies.
constexpr int kSkipParameterTextures = 2;

// Falls back to 0 when the context, the manager or the variable is missing, or when the variable
// is not an integer. As 0 is not kSkipParameterTextures, textures are saved by default.
int WhenSavingTMO(ZMContext *iContext) {
    ZMVariableManager *variables = iContext ? iContext->GetVariableManager() : nullptr;
    ZMVariable *variable = variables ? variables->GetVariable("Shader/When Saving a TMO") : nullptr;
    return variable && variable->GetType() == ZM_VARIABLE_INT
               ? *static_cast<ZMIntVariable *>(variable)->GetValuePointer()
               : 0;
}

ZMShaderManagerBase *ShaderManager(ZMContext *iContext) {
    return iContext ? dynamic_cast<ZMShaderManagerBase *>(iContext->GetManagerByGuid(ZM_SHADERMANAGER_GUID))
                    : nullptr;
}

} // namespace

ZMMaterial::~ZMMaterial() {
    FreeShaderRecord();
}

// A failed refresh does not remove the record: it only sets the technique index to -1, so a caller
// that refreshes must check the index as well as the pointer.
ZMShaderRecord *ZMMaterial::GetShader(BOOL iRefresh) {
    if (iRefresh && m_ShaderRecord && !m_ShaderRecord->Refresh(this))
        m_ShaderRecord->m_TechniqueIndex = -1;
    return m_ShaderRecord;
}

// Setting the shader already in use does nothing, so its parameters keep their values. A different
// shader destroys the old parameters and builds new ones; null just frees the record.
void ZMMaterial::SetShader(ZMShader *iShader) {
    if ((m_ShaderRecord ? m_ShaderRecord->m_Shader : nullptr) == iShader)
        return;
    FreeShaderRecord();
    if (!iShader)
        return;
    m_ShaderRecord = new ZMShaderRecord;
    m_ShaderRecord->m_Shader = iShader;
    iShader->BuildParameters(this, *m_ShaderRecord);
    Touch();
}

// A null name or a context without a shader manager ends in SetShader(nullptr), which removes the
// current shader instead of leaving it in place.
void ZMMaterial::SetShaderByName(const char *iName) {
    ZMShaderManagerBase *manager = ShaderManager(m_Context);
    SetShader(manager && iName ? manager->GetShaderByName(iName) : nullptr);
}

// The match is exact and case-sensitive, and with duplicate names the first one wins. Null entries
// and unnamed parameters are passed over.
ZMParameter *ZMMaterial::FindShaderParameter(const char *iName) const {
    if (!m_ShaderRecord || !iName)
        return nullptr;
    for (int i = 0; i < m_ShaderRecord->m_Parameters.Size(); ++i) {
        ZMObject *parameter = m_ShaderRecord->m_Parameters[i];
        const char *name = parameter ? parameter->GetName() : nullptr;
        if (name && strcmp(name, iName) == 0)
            return static_cast<ZMParameter *>(parameter);
    }
    return nullptr;
}

// No size is passed, so the buffer must hold what the parameter's type expects.
BOOL ZMMaterial::SetShaderParamValue(const char *iName, const void *iBuffer) {
    ZMParameter *parameter = FindShaderParameter(iName);
    return parameter && parameter->SetValue(iBuffer) == ZMERR_OK;
}

// Objects travel as their id, not as a pointer; a null object writes id 0.
BOOL ZMMaterial::SetShaderParamObject(const char *iName, ZMObject *iObject) {
    const ZM_ID id = iObject ? iObject->GetID() : 0;
    return SetShaderParamValue(iName, &id);
}

BOOL ZMMaterial::GetShaderParamValue(const char *iName, void *oBuffer) {
    ZMParameter *parameter = FindShaderParameter(iName);
    return parameter && parameter->GetValue(oBuffer) == ZMERR_OK;
}

ZMObject *ZMMaterial::GetShaderParamObject(const char *iName) {
    ZM_ID id = 0;
    return GetShaderParamValue(iName, &id) && m_Context ? m_Context->GetObject(id) : nullptr;
}

// Takes ownership: FreeShaderRecord later deletes the record, so it must come from new and belong
// to no other material. The test for the same record keeps it from being freed just before it is
// stored.
void ZMMaterial::SetShaderRecord(ZMShaderRecord *iRecord) {
    if (iRecord == m_ShaderRecord)
        return;
    FreeShaderRecord();
    m_ShaderRecord = iRecord;
    Touch();
}

// The parameters are objects of the context and go through DestroyObject, while the record itself
// is plain memory. Setting the pointer to null makes a second call harmless.
void ZMMaterial::FreeShaderRecord() {
    if (!m_ShaderRecord)
        return;
    // A clearing of all objects destroys the parameters itself.
    if (m_Context && !m_Context->IsInClearAll())
        for (int i = 0; i < m_ShaderRecord->m_Parameters.Size(); ++i)
            if (ZMObject *parameter = m_ShaderRecord->m_Parameters[i])
                m_Context->DestroyObject(parameter);
    delete m_ShaderRecord;
    m_ShaderRecord = nullptr;
}

void ZMMaterial::SaveShaderDependencies(ZMFile *iFile, ZMDWORD iFlags) {
    if (!m_ShaderRecord)
        return;
    const BOOL textures = WhenSavingTMO(m_Context) != kSkipParameterTextures;
    for (int i = 0; i < m_ShaderRecord->m_Parameters.Size(); ++i) {
        auto *parameter = static_cast<ZMParameter *>(m_ShaderRecord->m_Parameters[i]);
        if (!parameter)
            continue;
        ZMFileSaveObject(iFile, parameter, iFlags);
        ZM_ID texture = 0;
        // The GUID is tested before the value is read, because only a texture parameter's value is
        // taken as an object id here; other types may need a larger buffer.
        if (textures && parameter->GetGUID() == GUID_TEXTURE && parameter->GetValue(&texture) == ZMERR_OK)
            if (ZMObject *object = m_Context->GetObject(texture))
                ZMFileSaveObject(iFile, object, iFlags);
    }
}

// Writes nothing without a record, and that absence is what tells LoadShaderSection to free one.
// The fields have no tags, so their order must match the reads there.
void ZMMaterial::SaveShaderSection(ZMStateChunk *iChunk) {
    if (!m_ShaderRecord)
        return;
    const char *name = m_ShaderRecord->m_Shader ? m_ShaderRecord->m_Shader->GetName() : nullptr;
    iChunk->WriteIdentifier(kChunkShader);
    iChunk->WriteString(name);
    iChunk->WriteString(m_ShaderRecord->m_TechniqueName.CStr());
    iChunk->WriteInt(m_ShaderRecord->m_FirstFlag ? 1 : 0);
    iChunk->WriteInt(m_ShaderRecord->m_SecondFlag);
    // Null entries are counted and written too, so the count matches the objects that follow. Of
    // three entries with one null, the count is 3 and loading keeps at most two.
    iChunk->WriteInt(m_ShaderRecord->m_Parameters.Size());
    for (int i = 0; i < m_ShaderRecord->m_Parameters.Size(); ++i)
        iChunk->WriteObject(m_ShaderRecord->m_Parameters[i]);
}

// The record is made again only when the material has none and the shader
// manager knows the shader; without the section a record is freed.
void ZMMaterial::LoadShaderSection(ZMStateChunk *iChunk) {
    if (!iChunk->SeekIdentifier(kChunkShader)) {
        FreeShaderRecord();
        return;
    }
    ZMShaderManagerBase *manager = ShaderManager(m_Context);
    if (m_ShaderRecord || !manager)
        return;
    ZMShader *shader = manager->GetShaderByName(iChunk->ReadString().CStr());
    if (!shader)
        return;
    auto *record = new ZMShaderRecord;
    record->m_Shader = shader;
    record->m_TechniqueName = iChunk->ReadString();
    record->m_FirstFlag = iChunk->ReadInt() != 0;
    record->m_SecondFlag = iChunk->ReadInt();
    const int count = iChunk->ReadInt();
    // A negative count reads nothing, and a read error ends the loop however large the count is.
    for (int i = 0; i < count && !iChunk->HasReadError(); ++i) {
        ZMObject *parameter = iChunk->ReadObject(m_Context);
        // Other methods cast the entries to ZMParameter without a check, so objects of other
        // classes must not get into the list.
        if (parameter && ZMIsChildClassOf(parameter, ZMCID_PARAMETER))
            record->m_Parameters.PushBack(parameter);
    }
    m_ShaderRecord = record;
}
