// The array blocks that save an array's cells as tab-separated text and
// load them back. Numbers are written and read with a dot whatever the
// process's locale says, so that files travel between machines.

#include "blocks/logics/ArrayBlocks_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMPathManager.h"
#include "foundation/containers/XString.h"
#include "foundation/files/YxPathSplitter.h"
#include "foundation/system/YxCLocale.h"

#include <clocale>
#include <locale.h>
#include <string>

namespace Logics {

namespace {

// Turns a block's inputs into a single call on the target array that writes cells to a file or
// reads them back, and hands the outcome to ArrayAnswer. Both behaviors look up the array first
// and return ZMBR_TARGETERROR without one. They settle the path differently: saving joins a
// non-absolute name to the composition's folder, while loading has the path manager resolve it.
// Inputs are read by position, so the numbers used here have to match the order of the inputs in
// the two prototypes at the end.
const char *InputText(ZMBehavior *iBlock, int iPosition) {
    const char *text = static_cast<const char *>(iBlock->GetInputParameterReadDataPtr(iPosition));
    return text ? text : "";
}

// A name that is not absolute is taken in the folder of the composition
// loaded last.
std::string SavePath(ZMBehavior *iBlock, const char *iFile) {
    ZMContext *context = iBlock->GetContext();
    ZMPathManager *paths = context->GetPathManager();
    if (paths && paths->IsAbsolutePath(iFile))
        return iFile;
    // The three parts are joined without adding a separator, so the directory part has to end in
    // one: drive "D:", directory "\maps\" and file "cells.txt" give "D:\maps\cells.txt".
    const YxPathSplitter composition(context->GetLastZcoLoaded());
    return std::string(composition.GetDrive()) + composition.GetDir() + iFile;
}

int ArraySaveBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    const std::string path = SavePath(block, InputText(block, 0));
    BOOL written;
    {
        // The inner braces end this scope before ArrayAnswer runs, so only the write and the
        // reading of its inputs happen under it.
        YxCLocaleScope numbers;
        written = array->WriteElements(path.c_str(), ReadInput<int>(block, 1, 0), ReadInput<int>(block, 2, 1),
                                       ReadInput<BOOL>(block, 3, FALSE));
    }
    return ArrayAnswer(block, written != FALSE);
}

// False covers an unresolved name as well as a failed load; in the first case the array is not
// touched.
bool LoadFile(ZMBehavior *iBlock, ZMDataArray *iArray) {
    ZMPathManager *paths = iBlock->GetContext()->GetPathManager();
    XString path(InputText(iBlock, 0));
    // The call works on the string itself, and LoadElements then opens whatever path holds
    // afterwards.
    if (!paths || paths->ResolveFileName(path, DATA_PATH_IDX) != ZMERR_OK)
        return false;
    // Lives until the return expression has been evaluated, so it covers the whole load.
    YxCLocaleScope numbers;
    return iArray->LoadElements(path.CStr(), ReadInput<BOOL>(iBlock, 1, TRUE), ReadInput<int>(iBlock, 2, 0));
}

int ArrayLoadBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    return ArrayAnswer(block, LoadFile(block, array));
}

} // namespace

ZMERROR CreateArraySavePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Array Save",
                          {"In"},
                          {"Out", "Write Error"},
                          {{kInput, "File", GUID_STRING},
                           {kInput, "First Column", GUID_INT, "0"},
                           {kInput, "Number of Column", GUID_INT, "1"},
                           {kInput, "Append", GUID_BOOL, "FALSE"}},
                          kArrayBlockFlags,
                          ArraySaveBehavior},
                         oPrototype);
}

ZMERROR CreateArrayLoadPrototype(ZMBehaviorPrototype **oPrototype) {
    // Append sits before First Column here, the other way round from Array Save, and defaults to
    // TRUE instead of FALSE; LoadFile reads positions 1 and 2 accordingly.
    return MakePrototype({"Array Load",
                          {"In"},
                          {"Out", "File Error"},
                          {{kInput, "File", GUID_STRING},
                           {kInput, "Append", GUID_BOOL, "TRUE"},
                           {kInput, "First Column", GUID_INT, "0"}},
                          kArrayBlockFlags,
                          ArrayLoadBehavior},
                         oPrototype);
}

} // namespace Logics
