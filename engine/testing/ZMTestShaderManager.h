#pragma once
// A shader manager for tests, registered under the shader manager's GUID,
// with shaders whose techniques and parameters the test declares. It counts
// what materials ask of its shaders.

#include "engine/core/ZMShaderManagerBase.h"

#include <memory>
#include <string>
#include <vector>

class ZMTestShader : public ZMShader {
public:
    struct Parameter {
        std::string name;
        ZMGUID type;
    };
    ZMTestShader(std::string iName, std::vector<std::string> iTechniques,
                 std::vector<Parameter> iParameters = {})
        : m_Name(std::move(iName)), m_Techniques(std::move(iTechniques)),
          m_Parameters(std::move(iParameters)) {}

    int GetTechniqueCount() override { return int(m_Techniques.size()); }
    const char *GetTechniqueName(int iIndex) override { return m_Techniques[iIndex].c_str(); }
    const char *GetName() override { return m_Name.c_str(); }
    BOOL IsValid() override { return m_Valid; }
    // Adds a value parameter (through the behavior library link) for each
    // declared parameter the record lacks.
    void BuildParameters(ZMObject *iMaterial, ZMShaderRecord &ioRecord) override;
    // The technique of the record's name; without a name the index stays
    // when it names a technique, else -1.
    void SelectTechnique(ZMShaderRecord &ioRecord) override;

    void SetValid(BOOL iValid) { m_Valid = iValid; }
    void SetName(std::string iName) { m_Name = std::move(iName); }
    int GetBuildCount() const { return m_Builds; }
    int GetSelectCount() const { return m_Selections; }

private:
    std::string m_Name;
    std::vector<std::string> m_Techniques;
    std::vector<Parameter> m_Parameters;
    BOOL m_Valid = TRUE;
    int m_Builds = 0;
    int m_Selections = 0;
};

class ZMTestShaderManager : public ZMShaderManagerBase {
public:
    // Registers itself with the context.
    explicit ZMTestShaderManager(ZMContext *iContext);

    ZMShader *GetShaderByName(const char *iName) override;
    // The manager owns the shader.
    ZMTestShader *AddShader(std::unique_ptr<ZMTestShader> iShader);
    int GetCachedObjectCount() const { return m_CachedObjectCount; }

private:
    std::vector<std::unique_ptr<ZMTestShader>> m_Shaders;
};
