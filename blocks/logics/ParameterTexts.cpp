// Texts read from parameters whose value a composition or a file filled:
// the bytes may lack their zero, so a read never runs past the value.

#include "blocks/logics/ValueBlocks_internal.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterIn.h"

#include <cstring>

namespace Logics {

std::optional<std::string> ParameterText(ZMParameter *iParameter) {
    const char *data = iParameter ? static_cast<const char *>(iParameter->GetReadDataPtr(TRUE)) : nullptr;
    if (!data)
        return std::nullopt;
    const int size = iParameter->GetDataSize();
    return std::string(data, size > 0 ? strnlen(data, size_t(size)) : 0);
}

std::optional<std::string> InputText(ZMBehavior *iBlock, int iPosition) {
    ZMParameterIn *input = iBlock->GetInputParameter(iPosition);
    return ParameterText(input ? input->GetRealSource() : nullptr);
}

void WriteOutputText(ZMBehavior *iBlock, int iPosition, const std::string &iText) {
    iBlock->SetOutputParameterValue(iPosition, iText.c_str(), int(iText.size() + 1));
}

} // namespace Logics
