#pragma once
// The script manager's fixture with the binding tables' data files, written
// apart from the code, and the numbers they hold.

#include "script/manager/tests/ZSLManagerFixture.h"

#include <string>
#include <vector>

// The rows of a data file of the bindings (script/bindings/tests/data).
inline std::vector<std::vector<std::string>> ZSLBindingRows(const char *iFile) {
    return ZSLReadRows((std::string("../../../bindings/tests/data/") + iFile).c_str());
}

// A decimal or "0x" number of a data file, as the 32-bit word it stands for.
inline ZMDWORD ZSLNumber(const std::string &iText) {
    return static_cast<ZMDWORD>(std::stoll(iText, nullptr, 0));
}

inline ZMGUID ZSLGuid(const std::string &iD1, const std::string &iD2) {
    return ZMGUID(ZSLNumber(iD1), ZSLNumber(iD2));
}
