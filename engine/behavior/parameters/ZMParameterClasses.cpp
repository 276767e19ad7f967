#include "engine/behavior/parameters/ZMParameterClasses.h"

#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMParameterVariable.h"

void ZMRegisterParameterClasses() {
    ZMClassRegisterOf<ZMParameter>(ZMCID_OBJECT);
    ZMClassRegisterOf<ZMParameterOut>(ZMCID_PARAMETER);
    ZMClassRegisterOf<ZMParameterLocal>(ZMCID_PARAMETER);
    ZMClassRegisterOf<ZMParameterVariable>(ZMCID_PARAMETERLOCAL);
    ZMClassRegisterOf<ZMParameterIn>(ZMCID_OBJECT);
    ZMClassRegisterOf<ZMParameterOperation>(ZMCID_OBJECT);
}
