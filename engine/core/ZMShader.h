#pragma once
// A shading effect as materials and the shader manager see it. The shader
// manager (a manager derived from ZMShaderManagerBase) makes the shaders;
// a material that uses one keeps a shader record: the technique it draws
// with and the parameter objects the shader exposes to it.

#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XString.h"

struct ZMShaderRecord;

// Anything that lists techniques by index, such as a compiled effect.
class ZMShaderTechniques {
public:
    virtual ~ZMShaderTechniques() = default;
    virtual int GetTechniqueCount() = 0;
    // The technique's description begins with its name; only the name is asked.
    virtual const char *GetTechniqueName(int iIndex) = 0;
};

class ZMShader : public ZMShaderTechniques {
public:
    virtual const char *GetName() = 0;
    // FALSE when the shader cannot draw (its effect failed to build).
    virtual BOOL IsValid() = 0;
    // The record's parameter objects made to match the shader's parameters
    // for the material that owns the record.
    virtual void BuildParameters(ZMObject *iMaterial, ZMShaderRecord &ioRecord) = 0;
    // The record's technique index looked up again (-1 when none fits).
    virtual void SelectTechnique(ZMShaderRecord &ioRecord) = 0;
};

struct ZMShaderRecord {
    ZMShader *m_Shader = nullptr;
    float m_Value = 0.0f;
    XString m_TechniqueName;
    BOOL m_FirstFlag = FALSE;
    // -1: no technique selected, the material draws itself.
    int m_TechniqueIndex = -1;
    int m_SecondFlag = 0;
    // Parameter objects (ZMParameter), owned by the material.
    XObjectPointerArray m_Parameters;

    // FALSE, with nothing changed, when the shader is unusable; else the
    // technique is selected again and the parameters rebuilt.
    BOOL Refresh(ZMObject *iMaterial) {
        if (!m_Shader || !m_Shader->IsValid())
            return FALSE;
        m_Shader->SelectTechnique(*this);
        m_Shader->BuildParameters(iMaterial, *this);
        return TRUE;
    }
};
