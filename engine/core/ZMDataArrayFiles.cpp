// Text import and export and the state chunk of data arrays.

#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMPooledNew.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/files/YxFile.h"
#include "foundation/files/YxMemoryMappedFile.h"
#include "foundation/memory/YxMemoryManager.h"

#include <cstring>
#include <string>

namespace {

constexpr DWORD kChunkColumns = 0x1000;
constexpr DWORD kChunkRows = 0x2000;
constexpr DWORD kChunkSortState = 0x4000;
// From this data version on the key column is saved for states without a file too.
constexpr BYTE kDataVersion = 5;
// Bounds on what a chunk may declare, far above any composition's table.
constexpr int kMaxColumns = 4096;
constexpr int kMaxCells = 1 << 24;
// A row without cells takes no room in the chunk, so its count is bounded
// apart.
constexpr int kMaxRowsWithoutCells = 1 << 16;
// A column takes at least its name's size and its type.
constexpr int kMinColumnWords = 2;

// The data size counts bytes and the read position counts 32-bit words, so the size is divided
// before the subtraction: 48 bytes with the position at 5 leave 7 words.
int WordsLeft(ZMStateChunk *iChunk) {
    return iChunk->GetDataSize() / 4 - iChunk->GetCurrentPos();
}

// Every cell takes at least one word.
BOOL RowsFit(ZMStateChunk *iChunk, int iRows, int iColumns) {
    // A negative count would pass both upper bounds below.
    if (iRows < 0)
        return FALSE;
    // This case also keeps zero from becoming the divisor below.
    if (iColumns == 0)
        return iRows <= kMaxRowsWithoutCells;
    // The limits are divided instead of multiplying rows by columns, which could overflow an int.
    // With 3 columns and 100 words left, at most 33 rows are accepted.
    return iRows <= kMaxCells / iColumns && iRows <= WordsLeft(iChunk) / iColumns;
}

// LoadColumns swaps the first type for the second while reading, so that new parameters of such a
// column are made with the replacement type.
const ZMGUID kObsoleteParameterType(0x4A4D4867, 0x3C28773F);
const ZMGUID kParameterTypeReplacement(0x54B4422B, 0x730F0F4F);

} // namespace

// Writes the bare value; WriteElements adds the tabs and line ends. A cell with nothing to show
// writes nothing, which leaves an empty field and keeps the later columns in place.
void ZMDataArray::WriteCell(std::FILE *iFile, int iRow, int iColumn) const {
    int cell = (*m_Rows[iRow])[iColumn];
    switch (Type(iColumn)) {
    case ZMARRAYTYPE_INT:
        std::fprintf(iFile, "%d", cell);
        break;
    case ZMARRAYTYPE_FLOAT:
        // %g keeps six significant digits, so 1234567 is written as 1.23457e+06 and large or
        // precise values come back rounded.
        std::fprintf(iFile, "%g", ZMDataArrayCellFloat(cell));
        break;
    case ZMARRAYTYPE_STRING:
        if (const char *text = ZMDataArrayCellText(cell))
            std::fputs(text, iFile);
        break;
    case ZMARRAYTYPE_OBJECT:
        // The name goes out, not the id. A cell whose object cannot be found or has no name gives
        // an empty field.
        if (ZMObject *object = GetElementObject(iRow, iColumn))
            if (object->GetName())
                std::fputs(object->GetName(), iFile);
        break;
    case ZMARRAYTYPE_PARAMETER:
        // The first call only asks the size, which counts the closing zero, so a size of 1 is an
        // empty text and is left out.
        if (const int size = ParameterString(CellParameter(cell), nullptr); size > 1) {
            std::string text(size, '\0');
            ParameterString(CellParameter(cell), text.data());
            std::fputs(text.c_str(), iFile);
        }
        break;
    default:
        break;
    }
}

// Writes the rows in their current order, with no header line and no column types. A reader of the
// text must therefore already have matching columns.
BOOL ZMDataArray::WriteElements(const char *iFileName, int iFirstColumn, int iColumnCount, BOOL iAppend) {
    if (!iFileName)
        return FALSE;
    // Compositions name their files in the Windows form.
    YxFile output;
    if (!output.Open(iFileName, iAppend ? YXFILE_TEXTAPPEND : YXFILE_TEXTWRITE))
        return FALSE;
    std::FILE *file = output.GetHandle();
    // A range reaching past the columns writes the columns that exist.
    int first = iFirstColumn < 0 ? 0 : iFirstColumn;
    // The end is taken from the first column as given, not from the raised one: a first column of
    // -1 with a count of 3 ends at 2 and writes columns 0 and 1.
    int end = iFirstColumn + iColumnCount;
    if (end > m_Formats.Size())
        end = m_Formats.Size();
    for (int r = 0; r < m_Rows.Size(); ++r) {
        for (int c = first; c < end; ++c) {
            if (c > first)
                std::fputc('\t', file);
            WriteCell(file, r, c);
        }
        std::fputc('\n', file);
    }
    return TRUE;
}

// Archive paths are tried first, and one that cannot be read is not looked for on disk. An empty
// text counts as a failure from either source.
BOOL ZMDataArray::ReadTextFile(const char *iFileName, std::string &oText) const {
    ZMPathManager *paths = m_Context ? m_Context->GetPathManager() : nullptr;
    if (paths && paths->IsArchivePath(iFileName)) {
        std::vector<BYTE> entry;
        if (!paths->ReadArchiveFile(iFileName, entry))
            return FALSE;
        oText.assign(entry.begin(), entry.end());
        return !oText.empty();
    }
    YxMemoryMappedFile mapped(iFileName);
    if (mapped.GetErrorType() != YXMAPPING_OK || mapped.GetFileSize() == 0)
        return FALSE;
    const char *text = static_cast<const char *>(mapped.GetBase());
    // The text is copied because the mapping is a local object, while the caller goes on using the
    // text after it is gone.
    oText.assign(text, text + mapped.GetFileSize());
    return TRUE;
}

// Without append the lines overwrite the existing rows from row 0 on; with append each line that
// is not empty gets a new row at the end. Columns are not created here, so fields past the last
// column are dropped.
void ZMDataArray::LoadLines(const char *iText, const char *iEnd, BOOL iAppend, int iFirstColumn) {
    int row = 0;
    while (iText < iEnd) {
        const char *lineEnd = static_cast<const char *>(std::memchr(iText, '\n', iEnd - iText));
        const char *next = lineEnd ? lineEnd + 1 : iEnd;
        // The last line may lack a newline and then runs to the end of the text. Otherwise a
        // carriage return before the newline is cut off, so it does not end up in the last field.
        if (!lineEnd)
            lineEnd = iEnd;
        else if (lineEnd > iText && lineEnd[-1] == '\r')
            --lineEnd;
        std::string line(iText, lineEnd);
        iText = next;
        // A blank line uses up no row: the next line with text goes to the row this one would have
        // had.
        if (line.empty())
            continue;
        if (iAppend) {
            InsertRow(-1);
            row = m_Rows.Size() - 1;
        } else if (!ValidRow(row)) {
            // Five lines for a table of three rows fill those three, and the last two lines are
            // ignored.
            break;
        }
        size_t start = 0;
        // The comparison with the line's size includes equality to let an empty last field
        // through. In "a" followed by a tab the size is 2, the second field starts at 2 and is
        // stored empty; the start then becomes 3 and the loop ends. Columns the line does not
        // reach keep their cells.
        for (int c = iFirstColumn; c < m_Formats.Size() && start <= line.size(); ++c) {
            size_t tab = line.find('\t', start);
            std::string field =
                line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            StoreField(row, c, field.c_str());
            start = tab == std::string::npos ? line.size() + 1 : tab + 1;
        }
        ++row;
    }
}

// The whole text is read before the first cell changes, so a failed read leaves the table as it
// was.
BOOL ZMDataArray::LoadElements(const char *iFileName, BOOL iAppend, int iFirstColumn) {
    std::string text;
    if (!iFileName || !ReadTextFile(iFileName, text))
        return FALSE;
    LoadLines(text.data(), text.data() + text.size(), iAppend, iFirstColumn);
    return TRUE;
}

// Shortcuts are handed to the file as well as the array's own parameters, since Save then writes
// nothing but an id for either. The type test in the inner loop condition skips the rows of other
// columns.
void ZMDataArray::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    ZMBeObject::PreSave(iFile, iFlags);
    for (int c = 0; c < m_Formats.Size(); ++c)
        for (int r = 0; Type(c) == ZMARRAYTYPE_PARAMETER && r < m_Rows.Size(); ++r)
            if (ZMObject *parameter = CellParameter((*m_Rows[r])[c]))
                ZMFileSaveObject(iFile, parameter, iFlags);
}

void ZMDataArray::SaveParameterCell(ZMStateChunk *iChunk, ZMObject *iParameter, ZMFile *iFile,
                                    ZMDWORD iFlags) {
    // With a file the parameter is an object of its own there, so its id is enough. Without one
    // its whole state is embedded as a sub-chunk.
    if (iFile) {
        iChunk->WriteObjectID(iParameter ? iParameter->GetID() : 0);
        return;
    }
    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    // An owned parameter is saved without its owner, which the load gives back.
    const BOOL owned = OwnsParameter(iParameter) && link && link->SetParameterOwner;
    if (owned)
        link->SetParameterOwner(iParameter, nullptr);
    ZMStateChunk *state = iParameter ? iParameter->Save(nullptr, iFlags) : nullptr;
    // The owner must be restored right after the save, because OwnsParameter tells the array's own
    // parameters from shortcuts by the owner alone.
    if (owned)
        link->SetParameterOwner(iParameter, this);
    if (state)
        state->CloseChunk();
    // A cell without a parameter still writes its entry, so the cells after it are read back in
    // step.
    iChunk->WriteSubChunk(state);
    ZMDeleteStateChunk(state);
}

// The sections are columns, rows, then sort state. Cells carry no type of their own, so Load must
// read the columns first, and any change in the order of writes here needs the same change in
// LoadColumns and LoadRows.
ZMStateChunk *ZMDataArray::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *chunk = ZMExtendStateChunk(ZMCID_DATAARRAY, ZMBeObject::Save(iFile, iFlags), iFile);
    if (!chunk)
        return nullptr;
    chunk->SetDataVersion(kDataVersion);
    chunk->WriteIdentifier(kChunkColumns);
    chunk->WriteInt(m_Formats.Size());
    for (int c = 0; c < m_Formats.Size(); ++c) {
        chunk->WriteString(m_Formats[c]->m_Name);
        chunk->WriteInt(Type(c));
        // The type id is present for parameter columns only; LoadColumns reads it under the same
        // condition.
        if (Type(c) == ZMARRAYTYPE_PARAMETER)
            chunk->WriteGuid(m_Formats[c]->m_ParameterType);
    }
    chunk->WriteIdentifier(kChunkRows);
    chunk->WriteInt(m_Rows.Size());
    for (int r = 0; r < m_Rows.Size(); ++r)
        for (int c = 0; c < m_Formats.Size(); ++c) {
            int cell = (*m_Rows[r])[c];
            if (Type(c) == ZMARRAYTYPE_STRING)
                chunk->WriteString(ZMDataArrayCellText(cell));
            else if (Type(c) == ZMARRAYTYPE_OBJECT)
                chunk->WriteObjectID(static_cast<ZM_ID>(cell));
            else if (Type(c) == ZMARRAYTYPE_PARAMETER)
                SaveParameterCell(chunk, CellParameter(cell), iFile, iFlags);
            else
                chunk->WriteInt(cell);
        }
    chunk->WriteIdentifier(kChunkSortState);
    chunk->WriteInt(m_SortState);
    chunk->WriteInt(m_SortedColumn);
    chunk->WriteInt(m_KeyColumn);
    chunk->CloseChunk();
    return chunk;
}

BOOL ZMDataArray::LoadColumns(ZMStateChunk *iChunk) {
    ClearColumns();
    int count = iChunk->ReadInt();
    // Checked before any column is made. With 10 words left, at most 5 columns are accepted.
    if (count < 0 || count > kMaxColumns || count > WordsLeft(iChunk) / kMinColumnWords)
        return FALSE;
    for (int c = 0; c < count && !iChunk->HasReadError(); ++c) {
        XString name = iChunk->ReadString();
        int type = iChunk->ReadInt();
        // An unknown type becomes an integer column, so the switches and cell conversions on types
        // see known values only.
        if (type < ZMARRAYTYPE_INT || type > ZMARRAYTYPE_PARAMETER)
            type = ZMARRAYTYPE_INT;
        ZMGUID guid = type == ZMARRAYTYPE_PARAMETER ? iChunk->ReadGuid() : ZMGUID();
        if (guid == kObsoleteParameterType)
            guid = kParameterTypeReplacement;
        InsertColumn(-1, static_cast<ZM_ARRAYTYPE>(type), name.CStr(), guid);
    }
    return TRUE;
}

// With a file the cell gets the object the id leads to, or null. Without one a new parameter owned
// by the array takes the saved state, even where the saved cell was a shortcut.
int ZMDataArray::LoadParameterCell(ZMStateChunk *iChunk, int iColumn, ZMFile *iFile) {
    if (iFile)
        return ParameterCell(m_Context ? m_Context->GetObject(iChunk->ReadObjectID()) : nullptr);
    ZMStateChunk *state = iChunk->ReadSubChunk();
    ZMObject *parameter = state ? NewParameter(iColumn) : nullptr;
    if (parameter)
        parameter->Load(state, nullptr);
    ZMDeleteStateChunk(state);
    return ParameterCell(parameter);
}

// Needs the columns in place: their number and types decide how the words are read. A read error
// ends the loop after the current row, which stays in the table.
BOOL ZMDataArray::LoadRows(ZMStateChunk *iChunk, ZMFile *iFile) {
    Clear(TRUE);
    int count = iChunk->ReadInt();
    int columns = m_Formats.Size();
    if (!RowsFit(iChunk, count, columns))
        return FALSE;
    if (m_Rows.Capacity() < count)
        m_Rows.Reserve(count);
    for (int r = 0; r < count && !iChunk->HasReadError(); ++r) {
        // Cells of the saved values only: no parameter is made to be replaced.
        ZMDataRow *made = ZMPooledNew<ZMDataRow>();
        if (!made)
            return FALSE;
        ZMDataRow &row = *made;
        row.Resize(columns);
        // The row joins the table before its cells are read, so they start as 0 and not as stray
        // addresses.
        row.Fill(0);
        m_Rows.PushBack(&row);
        for (int c = 0; c < columns; ++c) {
            if (Type(c) == ZMARRAYTYPE_STRING) {
                XString text;
                // A saved null text has no size.
                int size = iChunk->ReadString(&text);
                // The size separates a null text, kept as a null cell, from an empty one, which
                // gets its own copy.
                row[c] = ZMDataArrayTextCell(size > 0 ? ZMDataArrayCopyText(text.CStr()) : nullptr);
                YxMemoryManager::Instance()->CountUnsharedString();
            } else if (Type(c) == ZMARRAYTYPE_OBJECT) {
                row[c] = static_cast<int>(iChunk->ReadObjectID());
            } else if (Type(c) == ZMARRAYTYPE_PARAMETER) {
                row[c] = LoadParameterCell(iChunk, c, iFile);
            } else {
                row[c] = iChunk->ReadInt();
            }
        }
    }
    return TRUE;
}

ZMERROR ZMDataArray::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZMERROR result = ZMBeObject::Load(iChunk, iFile);
    if (result != ZMERR_OK)
        return result;
    // Counts the chunk cannot hold mark it damaged; what was read is kept.
    BOOL fits = TRUE;
    if (iChunk->SeekIdentifier(kChunkColumns))
        fits = LoadColumns(iChunk);
    // LoadRows stands first in the expression so that it runs even when the columns did not fit.
    if (iChunk->SeekIdentifier(kChunkRows))
        fits = LoadRows(iChunk, iFile) && fits;
    if (iChunk->SeekIdentifier(kChunkSortState)) {
        int state = iChunk->ReadInt();
        int sorted = iChunk->ReadInt();
        int key = iChunk->ReadInt();
        // Indexes that name no column are not kept.
        m_SortState = ValidColumn(sorted) ? state : 0;
        m_SortedColumn = ValidColumn(sorted) ? sorted : 0;
        // For older states without a file the key is read but not used, and the array keeps the
        // key column it had.
        if (iFile || iChunk->GetDataVersion() > 4)
            m_KeyColumn = ValidColumn(key) ? key : -1;
    }
    return iChunk->HasReadError() || !fits ? ZMERR_INVALIDFILE : ZMERR_OK;
}

// Fills null parameter cells, such as those whose id led to no object. A parameter with another
// owner is a shortcut and is left alone.
void ZMDataArray::PostLoad() {
    ZMBeObject::PostLoad();
    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    auto owner = link ? link->GetParameterOwner : nullptr;
    auto own = link ? link->SetParameterOwner : nullptr;
    for (int c = 0; c < m_Formats.Size(); ++c)
        for (int r = 0; Type(c) == ZMARRAYTYPE_PARAMETER && r < m_Rows.Size(); ++r) {
            int &cell = (*m_Rows[r])[c];
            if (!CellParameter(cell))
                cell = ParameterCell(NewParameter(c));
            else if (owner && own && !owner(CellParameter(cell)))
                own(CellParameter(cell), this);
        }
}
