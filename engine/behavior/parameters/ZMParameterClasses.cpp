#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/behavior/parameters/ZMParameterVariable.h"

ZM_CLASSID ZMParameter::m_ClassID = ZMCID_PARAMETER;
ZM_CLASSID ZMParameterOut::m_ClassID = ZMCID_PARAMETEROUT;
ZM_CLASSID ZMParameterLocal::m_ClassID = ZMCID_PARAMETERLOCAL;
ZM_CLASSID ZMParameterIn::m_ClassID = ZMCID_PARAMETERIN;

const char *ZMParameter::GetClassName(ZM_CLASSID) {
    return "Parameter";
}

const char *ZMParameterOut::GetClassName(ZM_CLASSID) {
    return "Parameter Out";
}

const char *ZMParameterLocal::GetClassName(ZM_CLASSID) {
    return "Parameter Local";
}

const char *ZMParameterIn::GetClassName(ZM_CLASSID) {
    return "Parameter In";
}

void ZMRegisterParameterClasses() {
    ZMClassRegisterOf<ZMParameter>(ZMCID_OBJECT);
    ZMClassRegisterOf<ZMParameterOut>(ZMCID_PARAMETER);
    ZMClassRegisterOf<ZMParameterLocal>(ZMCID_PARAMETER);
    ZMClassRegisterOf<ZMParameterVariable>(ZMCID_PARAMETERLOCAL);
    ZMClassRegisterOf<ZMParameterIn>(ZMCID_OBJECT);
    ZMClassRegisterOf<ZMParameterOperation>(ZMCID_OBJECT);
}
