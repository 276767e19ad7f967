#pragma once
// What the composition file tests share: a context with the behavior
// library and the file library's link, chunks of outputs holding an int,
// and loading an image into the context.

#include "engine/persistence/file/tests/CompositionImage.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMBaseManager.h"
#include "engine/core/ZMObjectArray.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/persistence/file/ZMFile.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

// The bytes of a file, none when it cannot be read.
inline Bytes ReadBytes(const std::string &iPath) {
    std::ifstream in(iPath, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A manager that saves one int and keeps the one it loads (-1 for no chunk).
class ValueManager : public ZMBaseManager {
public:
    static constexpr ZMGUID kGuid = ZMGUID(0x1234, 0x5678);
    explicit ValueManager(ZMContext *iContext) : ZMBaseManager(iContext, kGuid, "Value Manager") {
        if (iContext)
            iContext->RegisterNewManager(this);
    }
    ZMStateChunk *SaveData(ZMFile *iFile) override {
        ZMStateChunk *chunk = ZMCreateStateChunk(0, iFile);
        chunk->StartWrite();
        chunk->WriteIdentifier(1);
        chunk->WriteInt(saved);
        chunk->CloseChunk();
        return chunk;
    }
    ZMERROR LoadData(ZMStateChunk *iChunk, ZMFile *) override {
        ++loads;
        loaded = -1;
        if (iChunk && iChunk->SeekIdentifier(1))
            loaded = iChunk->ReadInt();
        return ZMERR_OK;
    }
    int saved = 0;
    int loaded = -2;
    int loads = 0;
};

class FileFixture : public ::testing::Test {
protected:
    FileFixture() { ZMFileLibraryStartUp(); }
    ~FileFixture() override { ZMFileLibraryShutdown(); }

    ZMTestContext *Context() { return &m_Params.Context(); }

    static Bytes Stored(ZMStateChunk *iChunk) {
        Bytes stored(iChunk->WriteStoredForm(nullptr));
        iChunk->WriteStoredForm(stored.data());
        ZMDeleteStateChunk(iChunk);
        return stored;
    }

    ZMParameterOut *NewOutput(const char *iName, int iValue) {
        ZMParameterOut *output =
            static_cast<ZMParameterOut *>(Context()->CreateObject(ZMCID_PARAMETEROUT, iName));
        output->SetGUID(GUID_INT);
        output->SetValue(&iValue, sizeof(iValue));
        return output;
    }

    // The chunk of an output holding the value, with its name under
    // identifier 1 as the layouts before the object table keep it.
    Bytes OutputChunk(const char *iName, int iValue) {
        ZMParameterOut *output = NewOutput(iName, iValue);
        ZMStateChunk *chunk = output->Save(nullptr, 0xFFFFFFFF);
        Context()->DestroyObject(output);
        ZMStateChunk *name = ZMCreateStateChunk(ZMCID_PARAMETEROUT);
        name->StartWrite();
        name->WriteIdentifier(1);
        name->WriteString(iName);
        name->CloseChunk();
        chunk->AddChunkAndDelete(name);
        return Stored(chunk);
    }

    ImageObject Output(DWORD iId, const char *iName, int iValue) {
        return ImageObject{iId, ZMCID_PARAMETEROUT, iName, OutputChunk(iName, iValue)};
    }

    ZMERROR Load(Bytes &ioImage, ZMDWORD iFlags = 0, ZMObjectArray *oObjects = nullptr) {
        ZMFile file(Context());
        return file.LoadMemory(ioImage.data(), static_cast<int>(ioImage.size()), oObjects, iFlags);
    }

    // The value of the loaded output of that name; -1 when there is none.
    int LoadedValue(const char *iName) {
        ZMObject *object = Context()->GetObjectByNameAndClass(iName, ZMCID_PARAMETEROUT);
        int value = -1;
        if (object)
            static_cast<ZMParameterOut *>(object)->GetValue(&value, FALSE);
        return value;
    }

    ZMTestParameterContext m_Params;
};
