// Fuzzes the loading of parameters from damaged chunks: every parameter
// class, holding a value of any registered type before the load, then read
// as text, saved and loaded again.
//
// Input: one byte choosing the class, one the type held before the load,
// then the stored form of the parameter's chunk.

#include "foundation/testing/YxFuzzSeeds.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMParameterVariable.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"

#include <vector>

namespace {

// Built on first use and shared by the seeds and every fuzz run. Objects made in it outlive a run
// unless they are destroyed, so each user destroys what it makes.
ZMTestParameterContext &TheParameters() {
    static ZMTestParameterContext parameters;
    return parameters;
}

// The class wraps modulo 5, so any input byte selects one. iType must be a type index the manager
// knows; the variable class does not use it and gets an empty GUID.
ZMObject *Make(int iClass, int iType) {
    ZMTestParameterContext &parameters = TheParameters();
    ZMGUID type = parameters.Manager()->TypeToGuid(iType);
    switch (iClass % 5) {
    case 0:
        return parameters.Make<ZMParameter>(type, "p");
    case 1:
        return parameters.Make<ZMParameterOut>(type, "out");
    case 2:
        return parameters.Make<ZMParameterLocal>(type, "local");
    case 3:
        return parameters.Make<ZMParameterVariable>(ZMGUID(), "variable");
    default:
        return parameters.Make<ZMParameterIn>(type, "in");
    }
}

// The first call, without a buffer, returns the size that the second one fills.
FuzzInput StoredFormOf(ZMStateChunk &ioChunk) {
    FuzzInput stored(ioChunk.WriteStoredForm(nullptr));
    ioChunk.WriteStoredForm(stored.data());
    return stored;
}

// What a loaded parameter is used for: its text, and a save.
void Use(ZMObject *iObject) {
    // The cast below holds only for classes derived from ZMParameter; other objects go straight to
    // the save.
    if (ZMClassIsChildOf(iObject->GetClassID(), ZMCID_PARAMETER)) {
        ZMParameter *parameter = static_cast<ZMParameter *>(iObject);
        int length = parameter->GetStringValue(nullptr);
        // The vector is never empty, so data() is a real buffer even when the length is zero or
        // negative.
        std::vector<char> text(length > 0 ? length + 1 : 1);
        parameter->GetStringValue(text.data());
    }
    ZMStateChunk *saved = iObject->Save(nullptr, 0);
    FuzzInput stored = StoredFormOf(*saved);
    ZMDeleteStateChunk(saved);
    ZMStateChunk *again = ZMCreateStateChunk(0);
    if (again->ReadStoredForm(stored.data(), static_cast<int>(stored.size()))) {
        // The copy is a plain parameter of type index 0, whatever was saved, so the reload also
        // meets chunks of another class or type.
        ZMObject *copy = Make(0, 0);
        copy->Load(again, nullptr);
        TheParameters().Context().DestroyObject(copy);
    }
    ZMDeleteStateChunk(again);
}

std::vector<FuzzInput> MakeSeeds() {
    ZMTestParameterContext &parameters = TheParameters();
    std::vector<FuzzInput> seeds;
    const ZMGUID types[] = {GUID_FLOAT,       GUID_STRING,        GUID_VECTOR,
                            GUID_OBJECTARRAY, GUID_2DCURVE,       GUID_STATECHUNK,
                            GUID_MESSAGE,     GUID_PARAMETERTYPE, GUID_COPYDEPENDENCIES};
    int kind = 0;
    for (ZMGUID type : types) {
        // Nine types run against five classes in turn, so class 0 gets GUID_FLOAT and
        // GUID_STATECHUNK, and only those two objects are given a text.
        ZMObject *object = Make(kind, parameters.Manager()->GuidToType(type));
        if (kind % 5 == 0)
            static_cast<ZMParameter *>(object)->SetStringValue("1");
        ZMStateChunk *chunk = object->Save(nullptr, 0);
        // These are the two selector bytes that LLVMFuzzerTestOneInput strips: the class that
        // wrote the chunk, then type index 0 as the type held before the load.
        FuzzInput input = {static_cast<unsigned char>(kind), 0};
        FuzzInput stored = StoredFormOf(*chunk);
        FuzzAppend(input, stored.data(), stored.size());
        seeds.push_back(input);
        ZMDeleteStateChunk(chunk);
        parameters.Context().DestroyObject(object);
        kind = (kind + 1) % 5;
    }
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    FuzzWriteSeedsWhenAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *iData, size_t iSize) {
    // Both selector bytes must be present; the chunk after them may be empty.
    if (iSize < 2)
        return 0;
    ZMTestParameterContext &parameters = TheParameters();
    ZMStateChunk *chunk = ZMCreateStateChunk(0);
    if (chunk->ReadStoredForm(iData + 2, static_cast<int>(iSize - 2))) {
        int types = parameters.Manager()->GetParameterTypesCount();
        // The remainder maps the byte to a registered type, and the test on types avoids dividing
        // by zero.
        ZMObject *object = Make(iData[0], types > 0 ? iData[1] % types : 0);
        object->Load(chunk, nullptr);
        Use(object);
        parameters.Context().DestroyObject(object);
    }
    // The chunk is deleted here whether or not its stored form could be read.
    ZMDeleteStateChunk(chunk);
    return 0;
}
