// Levels: merging a loaded level into this one.

#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"

ZMERROR ZMLevel::Merge(ZMLevel *iOther) {
    if (!iOther || iOther == this)
        return ZMERR_INVALIDPARAMETER;
    ZMScene *levelScene = GetLevelScene();
    ZMScene *otherScene = iOther->GetLevelScene();
    if (levelScene && otherScene)
        levelScene->Merge(otherScene, iOther);
    // Works from the end and stops because RemoveScene shrinks the count: scenes A, B, C join this
    // level as C, B, A.
    while (iOther->GetSceneCount() > 0) {
        ZMScene *scene = iOther->GetScene(iOther->GetSceneCount() - 1);
        iOther->RemoveScene(scene);
        AddScene(scene);
    }
    ZMMoveAllScripts(iOther, this);
    ZMCopyAttributes(iOther, this);
    // Comes last, so that references brought in with the scenes, scripts and attributes are
    // redirected as well.
    if (m_Context)
        ZMReplaceObjectReferences(m_Context, iOther->GetID(), GetID(), ZMCID_OBJECT, TRUE);
    return ZMERR_OK;
}

void ZMLevel::BeginAddSequence(BOOL iBegin) {
    if (ZMScene *scene = GetLevelScene())
        scene->BeginAddSequence(iBegin);
}
