// Parameter cells of data arrays: the parameters the array owns and the
// shortcuts to others', deletion checks, dependencies and copies.

#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMPooledNew.h"

#include <cstring>
#include <string>

namespace {

// The bits are read by mode: the value 1 stands for the named objects both when copying and when
// deleting.
constexpr ZMDWORD kCopyObjects = 1;
constexpr ZMDWORD kCopyData = 2;
constexpr ZMDWORD kDeleteObjects = 1;

// Fetches one function of the behavior library by its member pointer. The result is null when the
// library is not linked or does not fill that member, so callers test it before the call.
template <class Member> Member Service(Member ZMBehaviorLibraryLink::*iMember) {
    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    return link ? link->*iMember : nullptr;
}

} // namespace

int ZMDataArrayParameterKind(int iCell) {
    auto kind = Service(&ZMBehaviorLibraryLink::GetParameterValueKind);
    ZMObject *parameter = reinterpret_cast<ZMObject *>(iCell);
    return parameter && kind ? kind(parameter) : ZMPARAMETERVALUE_OTHER;
}

// The size is set to 0 before anything can fail, so callers may read it even when the result is
// null.
const void *ZMDataArrayParameterData(int iCell, int *oSize) {
    auto data = Service(&ZMBehaviorLibraryLink::GetParameterData);
    *oSize = 0;
    ZMObject *parameter = reinterpret_cast<ZMObject *>(iCell);
    return parameter && data ? data(parameter, oSize) : nullptr;
}

// Null without a context or the library's create function. The const_cast is needed because the
// method is const while the owner is stored as a plain object pointer.
ZMObject *ZMDataArray::NewParameter(int iColumn) const {
    auto create = Service(&ZMBehaviorLibraryLink::CreateValueParameter);
    auto own = Service(&ZMBehaviorLibraryLink::SetParameterOwner);
    ZMObject *parameter =
        m_Context && create ? create(m_Context, m_Formats[iColumn]->m_ParameterType, IsDynamic()) : nullptr;
    if (parameter && own)
        own(parameter, const_cast<ZMDataArray *>(this));
    return parameter;
}

// Without the library's owner function the answer is FALSE, so each parameter then counts as a
// shortcut and is not destroyed as the array's own.
BOOL ZMDataArray::OwnsParameter(ZMObject *iParameter) const {
    auto owner = Service(&ZMBehaviorLibraryLink::GetParameterOwner);
    return iParameter && owner && owner(iParameter) == this;
}

// Does nothing while the context itself is being destroyed.
void ZMDataArray::DestroyParameter(ZMObject *iParameter) const {
    if (iParameter && m_Context && !m_Context->IsDestroying())
        m_Context->DestroyObject(iParameter);
}

int ZMDataArray::NewCell(int iColumn) const {
    return Type(iColumn) == ZMARRAYTYPE_PARAMETER ? ParameterCell(NewParameter(iColumn)) : 0;
}

ZMObject *ZMDataArray::ParameterObject(ZMObject *iParameter) const {
    int size = 0;
    const void *data = ZMDataArrayParameterData(ParameterCell(iParameter), &size);
    // The kind is checked before the bytes are used: a plain integer parameter also holds four
    // bytes, but they must not be taken for an object id.
    if (!m_Context ||
        ZMDataArrayParameterKind(reinterpret_cast<int>(iParameter)) != ZMPARAMETERVALUE_OBJECT || !data ||
        size < 4)
        return nullptr;
    ZM_ID id;
    std::memcpy(&id, data, sizeof id);
    return m_Context->GetObject(id);
}

int ZMDataArray::ParameterString(ZMObject *iParameter, char *oBuffer) const {
    auto text = Service(&ZMBehaviorLibraryLink::GetParameterStringValue);
    return iParameter && text ? text(iParameter, oBuffer) : 0;
}

// How the value gets in depends on the column: texts are rebuilt from the parameter's string form,
// parameter cells receive the value in the parameter they already hold, and other cells take the
// raw bytes.
int ZMDataArray::SetElementValueFromParameter(int iRow, int iColumn, ZMObject *iParameter) {
    int *cell = GetElement(iRow, iColumn);
    if (!cell || !iParameter)
        return 0;
    const int type = Type(iColumn);
    if (type == ZMARRAYTYPE_STRING) {
        // The old text is freed and the cell zeroed first, so an empty string form (size 1, just
        // the zero) leaves a null cell.
        ReleaseCell(*cell, type);
        const int size = ParameterString(iParameter, nullptr);
        if (size > 1) {
            std::string text(size, '\0');
            ParameterString(iParameter, text.data());
            *cell = ZMDataArrayTextCell(ZMDataArrayCopyText(text.c_str()));
        }
    } else if (type == ZMARRAYTYPE_PARAMETER) {
        auto copy = Service(&ZMBehaviorLibraryLink::CopyParameterValue);
        // The value is written through the cell's pointer, so when the cell is a shortcut it is
        // the other owner's parameter that changes.
        if (copy && CellParameter(*cell))
            copy(CellParameter(*cell), iParameter);
    } else {
        int size = 0;
        const void *data = ZMDataArrayParameterData(ParameterCell(iParameter), &size);
        *cell = 0;
        // At most one cell's worth is copied, without conversion. A 12-byte value gives its first
        // 4 bytes, and a 1-byte value leaves the rest of the cell at 0.
        if (data && size > 0)
            std::memcpy(cell, data, size < 4 ? size : 4);
    }
    TouchColumn(iColumn);
    return 1;
}

// The cell only points to the parameter and its owner stays the same. That is how the other
// methods later recognize it as a shortcut.
int ZMDataArray::PasteShortcut(int iRow, int iColumn, ZMObject *iParameter) {
    int *cell = GetElement(iRow, iColumn);
    auto guid = Service(&ZMBehaviorLibraryLink::GetParameterGuid);
    auto derived = Service(&ZMBehaviorLibraryLink::IsParameterTypeDerivedFrom);
    if (!cell || !iParameter || Type(iColumn) != ZMARRAYTYPE_PARAMETER || OwnsParameter(iParameter) ||
        !guid || !derived || !derived(m_Context, guid(iParameter), m_Formats[iColumn]->m_ParameterType))
        return 0;
    // The array's own parameter is destroyed before its address is overwritten, as nothing else in
    // the table would lead to it. A former shortcut is simply replaced.
    if (OwnsParameter(CellParameter(*cell)))
        DestroyParameter(CellParameter(*cell));
    *cell = ParameterCell(iParameter);
    TouchColumn(iColumn);
    return 1;
}

// The shortcut itself is not destroyed; it is returned to the caller. If no parameter can be made,
// the cell becomes null.
ZMObject *ZMDataArray::RemoveShortcut(int iRow, int iColumn) {
    int *cell = GetElement(iRow, iColumn);
    if (!cell || Type(iColumn) != ZMARRAYTYPE_PARAMETER)
        return nullptr;
    ZMObject *shortcut = CellParameter(*cell);
    if (!shortcut || OwnsParameter(shortcut))
        return nullptr;
    ZMObject *own = NewParameter(iColumn);
    auto copy = Service(&ZMBehaviorLibraryLink::CopyParameterValue);
    if (own && copy)
        copy(own, shortcut);
    *cell = ParameterCell(own);
    return shortcut;
}

// Deletions.

void ZMDataArray::CheckPreDeletion() {
    // This has to happen before the deletion, while the value of the parameter can still be copied
    // out.
    ZMBeObject::CheckPreDeletion();
    for (int c = 0; c < m_Formats.Size(); ++c) {
        if (Type(c) != ZMARRAYTYPE_PARAMETER)
            continue;
        for (int r = 0; r < m_Rows.Size(); ++r) {
            ZMObject *parameter = CellParameter((*m_Rows[r])[c]);
            if (parameter && (parameter->GetObjectFlags() & ZM_OBJECT_TOBEDELETED) &&
                !OwnsParameter(parameter))
                RemoveShortcut(r, c);
        }
    }
}

// Object cells are compared by id through FindRowIndex, which sets the process-wide comparison
// state, so this must not be called from inside a search or sort. Parameter cells are resolved to
// their object one by one.
BOOL ZMDataArray::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    ZM_ID id = iObject ? iObject->GetID() : 0;
    for (int c = 0; iObject && c < m_Formats.Size(); ++c) {
        if (Type(c) == ZMARRAYTYPE_OBJECT && FindRowIndex(c, ZMEQUAL, &id, 4, 0) >= 0)
            return TRUE;
        for (int r = 0; Type(c) == ZMARRAYTYPE_PARAMETER && r < m_Rows.Size(); ++r)
            if (ParameterObject(CellParameter((*m_Rows[r])[c])) == iObject)
                return TRUE;
    }
    return ZMBeObject::IsObjectUsed(iObject, iClass);
}

// Dependencies and copies.

ZMERROR ZMDataArray::PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) {
    ZMERROR result = ZMBeObject::PrepareCopyDependencies(iContext, iCaller);
    if (result != ZMERR_OK)
        return result;
    // When copying without the data bit the new array gets no rows, so nothing the cells name
    // needs to be visited.
    const ZMDWORD options = iContext.GetClassDependencies(ZMCID_DATAARRAY);
    if (iContext.m_Mode == ZM_DEPENDENCIES_COPY && !(options & kCopyData))
        return ZMERR_OK;
    const BOOL objects = iContext.m_Mode == ZM_DEPENDENCIES_DELETE ? (options & kDeleteObjects) != 0
                                                                   : (options & kCopyObjects) != 0;
    for (int c = 0; c < m_Formats.Size(); ++c)
        for (int r = 0; r < m_Rows.Size(); ++r) {
            const int cell = (*m_Rows[r])[c];
            ZMObject *named = nullptr;
            if (Type(c) == ZMARRAYTYPE_OBJECT && objects && m_Context)
                named = m_Context->GetObject(static_cast<ZM_ID>(cell));
            if (Type(c) == ZMARRAYTYPE_PARAMETER) {
                if (objects)
                    named = ParameterObject(CellParameter(cell));
                // The array's own parameters go along whether or not the named objects do.
                // Shortcuts are not passed on here, as they belong to someone else.
                if (OwnsParameter(CellParameter(cell)))
                    CellParameter(cell)->PrepareCopyDependencies(iContext);
            }
            // A cell that names a level or a scene does not draw it into the operation.
            if (named && !ZMIsChildClassOf(named, ZMCID_LEVEL) && !ZMIsChildClassOf(named, ZMCID_SCENE))
                named->PrepareCopyDependencies(iContext);
        }
    return ZMERR_OK;
}

// Runs on the array made by CopyFrom, whose cells still name the source's objects and parameters.
// The data bit is tested as it is there, because without it no rows were copied.
ZMERROR ZMDataArray::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZMBeObject::RemapDependencies(iContext);
    if (result != ZMERR_OK)
        return result;
    if (!(iContext.GetClassDependencies(ZMCID_DATAARRAY) & kCopyData))
        return ZMERR_OK;
    for (int c = 0; c < m_Formats.Size(); ++c)
        for (int r = 0; r < m_Rows.Size(); ++r) {
            int &cell = (*m_Rows[r])[c];
            if (Type(c) == ZMARRAYTYPE_OBJECT) {
                ZM_ID id = static_cast<ZM_ID>(cell);
                cell = static_cast<int>(iContext.RemapID(id));
            } else if (Type(c) == ZMARRAYTYPE_PARAMETER && CellParameter(cell)) {
                ZMObject *copy = iContext.Remap(CellParameter(cell));
                auto own = Service(&ZMBehaviorLibraryLink::SetParameterOwner);
                // Only a parameter that was really copied gets this array as owner. One that maps
                // to itself stays a shortcut with its old owner.
                if (copy != CellParameter(cell) && own)
                    own(copy, this);
                cell = ParameterCell(copy);
            }
        }
    return ZMERR_OK;
}

// Columns, key and sort state are copied in any case, rows only with the data bit. The array's
// former columns are cleared first.
ZMERROR ZMDataArray::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZMBeObject::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    if (!ZMIsChildClassOf(iSource, ZMCID_DATAARRAY))
        return ZMERR_INVALIDPARAMETER;
    const ZMDataArray *source = static_cast<ZMDataArray *>(iSource);
    ClearColumns();
    for (int c = 0; c < source->m_Formats.Size(); ++c)
        m_Formats.PushBack(new ZMColumnFormat(*source->m_Formats[c]));
    m_KeyColumn = source->m_KeyColumn;
    m_SortState = source->m_SortState;
    m_SortedColumn = source->m_SortedColumn;
    if (!(iContext.GetClassDependencies(ZMCID_DATAARRAY) & kCopyData))
        return ZMERR_OK;
    // Parameter cells hold the source's parameters until remapped to their copies.
    for (int r = 0; r < source->m_Rows.Size(); ++r) {
        // The row is copied cell by cell as plain integers, so at this point its text cells still
        // share the source's addresses.
        ZMDataRow *row = ZMPooledNew<ZMDataRow>(*source->m_Rows[r]);
        if (!row)
            return ZMERR_OUTOFMEMORY;
        // Each array frees its own texts, so every text is duplicated; a shared address would be
        // freed twice.
        for (int c = 0; c < m_Formats.Size(); ++c)
            if (Type(c) == ZMARRAYTYPE_STRING)
                (*row)[c] = ZMDataArrayTextCell(ZMDataArrayCopyText(ZMDataArrayCellText((*row)[c])));
        m_Rows.PushBack(row);
    }
    return ZMERR_OK;
}
