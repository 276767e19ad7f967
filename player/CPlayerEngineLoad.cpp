// The start-up's composition load and level start.

#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMEnginePaths.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMMessageManager.h"
#include "engine/core/ZMObjectArray.h"
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/persistence/file/ZMFile.h"
#include "foundation/system/YxOperatingSystem.h"
#include "platform/system/system.h"
#include "player/CPlayerEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Objects animations linked, the plug-ins the file needs looked up.
constexpr ZMDWORD kLoadFlags = 0x83;

// The type bits of a file mode, and their value for a regular file.
constexpr uint32_t kFileTypeBits = 0xF000;
constexpr uint32_t kRegularFile = 0x8000;

// The stale requests a saved level may still carry.
const int kStaleAttributes[] = {CPLAYER_QUIT,
                                CPLAYER_SWITCHFULLSCREEN,
                                CPLAYER_SWITCHRESOLUTION,
                                CPLAYER_SWITCHMOUSECLIPPING,
                                CPLAYER_CARTRIDGEREMOVED,
                                CPLAYER_CONTROLLERREMOVED};

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The drive and the folders of a path, up to its last separator: the form
// of the start path.
std::string FolderOf(const std::string &iPath) {
    for (size_t i = iPath.size(); i > 0; --i)
        if (IsSeparator(iPath[i - 1]))
            return iPath.substr(0, i);
    return iPath.size() >= 2 && iPath[1] == ':' ? iPath.substr(0, 2) : std::string();
}

// Created or emptied, never through a symbolic link: the temporary folder
// is shared with the other users.
FILE *OpenReport(const std::string &iPath) {
    const int fd = open(iPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    FILE *file = fdopen(fd, "w");
    if (!file)
        close(fd);
    return file;
}

} // namespace

const char *CPlayerMissingGuidsFile() {
    return "BrevaneMissingGuids.log";
}

ZMERROR CPlayerEngine::LoadComposition(const char *iName) {
    m_CompositionPath.clear();
    if (!iName || !*iName)
        return ZMERR_OK;
    // Reading a FIFO or a device would wait for a writer that may never
    // come: only a regular file is a composition.
    const uint32_t mode = sys::GetFileMode(iName);
    if (mode != 0 && (mode & kFileTypeBits) != kRegularFile) {
        m_CompositionPath = iName;
        return ZMERR_INVALIDFILE;
    }
    ZMFile *file = m_Context->CreateZMFile();
    XString name(iName);
    if (ZMPathManager *paths = m_Context->GetPathManager())
        paths->ResolveFileName(name, BITMAP_PATH_IDX, -1);
    m_CompositionPath = name.CStr();
    ZMERROR result = file->OpenFile(name.CStr(), kLoadFlags);
    if (result != ZMERR_OK) {
        if (result == ZMERR_MISSINGPLUGINS)
            WriteMissingGuids(file, name.CStr());
        m_Context->DeleteZMFile(file);
        return result;
    }
    const std::string folder = FolderOf(name.CStr());
    ZMPathManager *paths = m_Context->GetPathManager();
    if (paths && !folder.empty() && folder != ZMGetStartPath())
        for (int category : {BITMAP_PATH_IDX, DATA_PATH_IDX, SOUND_PATH_IDX})
            paths->AddPath(category, XString(folder.c_str()));
    ZMObjectArray *objects = ZMCreateObjectArray();
    result = file->EndLoad(objects);
    m_Context->DeleteZMFile(file);
    ZMDeleteObjectArray(objects);
    return result;
}

void CPlayerEngine::WriteMissingGuids(ZMFile *iFile, const char *iName) {
    const std::string path = std::string(YxGetTempPath().CStr()) + CPlayerMissingGuidsFile();
    FILE *out = nullptr;
    XClassArray<ZMPluginDependencies> &dependencies = iFile->GetDependencies();
    for (int c = 0; c < dependencies.Size(); ++c) {
        const ZMPluginDependencies &category = dependencies[c];
        for (int i = 0; i < category.m_Guids.Size(); ++i) {
            if (category.m_ValidGuids.IsSet(i))
                continue;
            if (!out) {
                out = OpenReport(path);
                if (!out)
                    return;
                if (iName)
                    fprintf(out, "File Name : %s\nMissing GUIDS:\n", iName);
            }
            fprintf(out, "%x,%x\n", unsigned(category.m_Guids[i].d1), unsigned(category.m_Guids[i].d2));
        }
    }
    if (out)
        fclose(out);
}

int CPlayerEngine::StartLevel() {
    m_Level = m_Context->GetCurrentLevel();
    if (!m_Level)
        return Fail("Cannot find Level.\nPlayer will quit!");
    m_Level->AddRenderContext(m_RenderContext, TRUE);
    const XObjectPointerArray &cameras = m_Context->GetObjectListByType(ZMCID_CAMERA, TRUE);
    if (cameras.Size() > 0)
        m_RenderContext->AttachViewpointToCamera(cameras[0]);
    if (const XArray<ZM_ID> *curves = m_Context->GetObjectsListByClassID(ZMCID_CURVE))
        for (int i = 0; i < curves->Size(); ++i)
            if (auto *curve = static_cast<ZM3dEntity *>(m_Context->GetObject((*curves)[i])))
                if (ZMObject *mesh = curve->GetCurrentMesh())
                    mesh->Show(ZMHIDE);
    for (int i = 0; i < CPLAYER_ATTRIBUTECOUNT; ++i)
        m_AttributeTypes[i] = m_AttributeManager->GetAttributeTypeByName(CPlayerAttributeName(i));
    for (int attribute : kStaleAttributes)
        if (m_Level->HasAttribute(m_AttributeTypes[attribute]))
            m_Level->RemoveAttribute(m_AttributeTypes[attribute]);
    WriteResolutionAttributes();
    // The file blocks find the files shipped beside the composition played.
    if (!m_CompositionPath.empty())
        m_Context->SetLastZcoLoaded(m_CompositionPath.c_str());
    m_Level->LaunchScene(nullptr, ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT, ZM_SCENEOBJECTRESET_RESET);
    m_ClickMessage = m_MessageManager->AddMessageType("OnClick");
    m_DoubleClickMessage = m_MessageManager->AddMessageType("OnDblClick");
    m_RenderContext->Render();
    return 1;
}
