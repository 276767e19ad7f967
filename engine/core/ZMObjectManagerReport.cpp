// The object manager's memory report.
#include "engine/core/ZMObject.h"
#include "engine/core/ZMObjectManager.h"
#include "foundation/files/YxFile.h"

namespace {

// An array's storage as the report counts it: its capacity, and its header.
template <class T> unsigned ArrayBytes(const XArray<T> &iArray) {
    // Dividing and multiplying by 4 rounds the storage down to whole words before the header is
    // added: ten one-byte elements give 10 / 4 * 4 + 12 = 20, three four-byte ones 24.
    return (iArray.Capacity() * sizeof(T)) / 4 * 4 + 12;
}

// The same rounding over the elements actually held, but without the 12 bytes of header; a caller
// that wants them adds them itself.
template <class T> unsigned UsedBytes(const XArray<T> &iArray) {
    return (iArray.Size() * sizeof(T)) / 4 * 4;
}

// Up to 32 bits count as a flat 8 bytes. Above that each full 32 bits add 4, so 64 bits give 64 /
// 32 * 4 + 8 = 16.
unsigned MaskBytes(const XBitArray &iMask) {
    return iMask.Size() <= 32 ? 8 : iMask.Size() / 32 * 4 + 8;
}

// Gives empty text for a null object as well as for an unnamed one, so the result can go straight
// to a %s.
const char *NameOf(const ZMObject *iObject) {
    return iObject && iObject->GetName() ? iObject->GetName() : "";
}

} // namespace

// Works section by section, printing figures and adding to the running total in separate
// statements; a new section needs both to count in the last line. FALSE is returned only when the
// file cannot be opened, before anything is written.
BOOL ZMObjectManager::WriteMemoryReport(const char *iPath, BOOL iDetailed) const {
    YxFile file;
    if (!file.Open(iPath, YXFILE_TEXTWRITE))
        return FALSE;
    unsigned total = 0;
    file.Printf("Memory Report of Object Managers Members\n\n");
    file.Printf("m_ObjectArray : %d elements %u Bytes\n\n", static_cast<int>(m_ObjectCount),
                4 * m_ObjectCount);
    total += 4 * m_ObjectCount;

    // Each class entry counts as a fixed 12 bytes, and the array's own header as 12 more.
    file.Printf("m_IDByClass allocated : %u Bytes\n", 12u * m_IDByClass.Capacity() + 12);
    file.Printf("m_IDByClass in use : %u Bytes\n\n", 12u * m_IDByClass.Size() + 12);
    total += 12u * m_IDByClass.Capacity();
    file.Printf("Inside m_IDByClass\n");
    unsigned lists = 0;
    // The position in the array is the class ID itself, which is why c can be passed to
    // ZMClassIDToString.
    for (int c = 0; c < m_IDByClass.Size(); ++c) {
        const XArray<ZM_ID> &list = m_IDByClass[c];
        file.Printf("m_IDByClass[%u,%s] allocated : %u Bytes\n", c, ZMClassIDToString(c), ArrayBytes(list));
        file.Printf("m_IDByClass[%u,%s] in use : %u Bytes  %u objects in that Array\n", c,
                    ZMClassIDToString(c), UsedBytes(list) + 12, list.Size());
        lists += ArrayBytes(list);
    }
    file.Printf("Total Allocated by arrays in m_IDByClass %u\n", lists);
    file.Printf("m_IDByClass done\n\n");
    total += lists;

    // The chosen text is itself the format string, so neither wording may contain a percent sign.
    file.Printf(m_LoadID ? "m_LoadID is not empty which is NOT normal\n\n"
                         : "m_LoadID is empty which is normal\n\n");
    unsigned appData = m_AppDataMap.GetMemoryOccupation(FALSE);
    unsigned singles = m_SingleObjectMap.GetMemoryOccupation(FALSE);
    file.Printf("m_AppDataMap allocated : %u Bytes\n\n", appData);
    file.Printf("m_SingleObjectMap allocated : %u Bytes\n\n", singles);
    total += appData + singles;
    file.Printf("m_FreeIDs allocated : %u Bytes\n", ArrayBytes(m_FreeIDs));
    file.Printf("m_FreeIDs in use : %u Bytes \n\n", UsedBytes(m_FreeIDs));
    // The 24 also makes up for the 12 bytes of header left out when m_IDByClass was added to the
    // total.
    total += (m_FreeIDs.Capacity() * 4) / 4 * 4 + 24;

    for (int k = 0; k < 4; ++k) {
        const XArray<ZMDeferredDeletion *> &list = m_DeferredDeletions[k];
        file.Printf("m_DeferredDeletions [%d] allocated : %u Bytes\n", k, ArrayBytes(list));
        total += ArrayBytes(list);
        // Each entry is dereferenced directly, so the lists must hold no null pointers.
        for (int j = 0; j < list.Size(); ++j) {
            file.Printf("m_DeferredDeletions[%d][%d]->m_Objects allocated : %u Bytes\n", k, j,
                        ArrayBytes(list[j]->m_Objects));
            total += ArrayBytes(list[j]->m_Objects);
            // Dependencies add a flat 4 bytes when present; what they contain is not measured.
            if (list[j]->m_Dependencies) {
                file.Printf("m_DeferredDeletions[%d][%d]->m_Dependencies allocated : %u Bytes\n", k, j, 4u);
                total += 4;
            } else {
                file.Printf("m_DeferredDeletions is NULL\n");
            }
        }
    }
    file.Printf("m_DeferredDeletions done\n\n");
    file.Printf("m_DynamicIDs allocated : %u Bytes\n", ArrayBytes(m_DynamicIDs));
    file.Printf("m_DynamicIDs in use : %u Bytes\n\n", UsedBytes(m_DynamicIDs));
    total += ArrayBytes(m_DynamicIDs);
    file.Printf("m_ScenesMask allocated : %u Bytes\n", MaskBytes(m_ScenesMask));
    file.Printf("m_GroupsMask allocated : %u Bytes\n\n", MaskBytes(m_GroupsMask));
    total += MaskBytes(m_ScenesMask) + MaskBytes(m_GroupsMask);

    // The detailed part also adds the objects' own sizes to the total, so grand totals compare
    // only between reports made with the same iDetailed.
    if (iDetailed) {
        file.Printf("\n\n");
        file.Printf("----------------------------------\n");
        file.Printf("Dumping All objects Class ID Name Size in m_IDByClass\n");
        for (int c = 0; c < m_IDByClass.Size(); ++c) {
            const XArray<ZM_ID> &list = m_IDByClass[c];
            const char *className = ZMClassIDToString(c);
            file.Printf("Class %s %u objects\n", className, list.Size());
            unsigned classTotal = 0;
            for (int i = 0; i < list.Size(); ++i) {
                // An id may yield no object; its line is still printed, with an empty name and
                // size 0.
                ZMObject *object = GetObject(list[i]);
                unsigned size = object ? object->GetMemoryOccupation() : 0;
                file.Printf("\t%s %u %s %u\n", className, list[i], NameOf(object), size);
                classTotal += size;
            }
            file.Printf("Total of %u Bytes for Class %s\n\n", classTotal, className);
            total += classTotal;
        }
    }
    file.Printf("GRAND TOTAL : %u", total);
    file.Close();
    return TRUE;
}
