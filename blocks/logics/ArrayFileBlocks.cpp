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

#include <clocale>
#include <locale.h>
#include <string>

namespace Logics {

namespace {

// The calling thread reads and writes numbers in the "C" locale for the scope.
class CNumbers {
public:
    CNumbers() : m_Locale(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0))) {
        if (m_Locale)
            m_Previous = uselocale(m_Locale);
    }
    ~CNumbers() {
        if (!m_Locale)
            return;
        uselocale(m_Previous);
        freelocale(m_Locale);
    }
    CNumbers(const CNumbers &) = delete;
    CNumbers &operator=(const CNumbers &) = delete;

private:
    locale_t m_Locale;
    locale_t m_Previous = static_cast<locale_t>(0);
};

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
        CNumbers numbers;
        written = array->WriteElements(path.c_str(), ReadInput<int>(block, 1, 0), ReadInput<int>(block, 2, 1),
                                       ReadInput<BOOL>(block, 3, FALSE));
    }
    return ArrayAnswer(block, written != FALSE);
}

bool LoadFile(ZMBehavior *iBlock, ZMDataArray *iArray) {
    ZMPathManager *paths = iBlock->GetContext()->GetPathManager();
    XString path(InputText(iBlock, 0));
    if (!paths || paths->ResolveFileName(path, DATA_PATH_IDX) != ZMERR_OK)
        return false;
    CNumbers numbers;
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
