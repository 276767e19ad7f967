#pragma once
// Open-addressing table from an integer key to a value: each cell holds the
// key, the value and its state. A key's home cell is key & (cells - 1) and
// probing walks on, wrapping. The table is rebuilt with twice the cells when
// the cells ever taken reach the load factor's share, so a value's address
// holds only until the next insertion.

#include "foundation/YxTypes.h"

#include <cstddef>
#include <vector>

template <class K, class T> class XOpenHashTable {
public:
    enum State : BYTE { kEmpty = 0, kUsed = 1, kDeleted = 2 };
    struct Cell {
        K key{};
        T value{};
        State state = kEmpty;
    };

    // The cells: the largest power of two not above iCount (1 for 0).
    explicit XOpenHashTable(int iCount = 8, float iLoadFactor = 0.75f)
        : m_LoadFactor(iLoadFactor > 0.0f ? iLoadFactor : 0.75f) {
        int cells = 1;
        while (cells * 2 <= iCount)
            cells *= 2;
        Reset(cells);
    }

    int CellCount() const { return int(m_Cells.size()); }
    int Size() const {
        int used = 0;
        for (const Cell &cell : m_Cells)
            used += cell.state == kUsed;
        return used;
    }
    Cell &CellAt(int i) { return m_Cells[size_t(i)]; }

    T *Find(K iKey) {
        const int cell = Probe(iKey);
        return cell >= 0 && m_Cells[size_t(cell)].state == kUsed && m_Cells[size_t(cell)].key == iKey
                   ? &m_Cells[size_t(cell)].value
                   : nullptr;
    }

    // The value under the key, inserted (value-initialised) when absent.
    T *FindOrInsert(K iKey) {
        if (T *value = Find(iKey))
            return value;
        const size_t mask = m_Cells.size() - 1;
        size_t cell = size_t(iKey) & mask;
        while (m_Cells[cell].state == kUsed)
            cell = (cell + 1) & mask;
        const bool fresh = m_Cells[cell].state == kEmpty;
        m_Cells[cell] = Cell{iKey, T{}, kUsed};
        if (fresh && ++m_Taken >= m_Threshold) {
            Grow();
            return Find(iKey);
        }
        return &m_Cells[cell].value;
    }

    void RemoveAt(int i) { m_Cells[size_t(i)].state = kDeleted; }

    void Clear() {
        for (Cell &cell : m_Cells)
            cell.state = kEmpty;
        m_Taken = 0;
    }

private:
    void Reset(int iCells) {
        m_Cells.assign(size_t(iCells), Cell{});
        m_Threshold = int(float(iCells) * m_LoadFactor);
        m_Taken = 0;
    }

    // The key's cell, or the empty cell that ends its probe; -1 when the
    // probe came back to the home cell.
    int Probe(K iKey) const {
        const size_t mask = m_Cells.size() - 1;
        const size_t home = size_t(iKey) & mask;
        size_t cell = home;
        do {
            const Cell &c = m_Cells[cell];
            if (c.state == kEmpty || (c.state == kUsed && c.key == iKey))
                return int(cell);
            cell = (cell + 1) & mask;
        } while (cell != home);
        return -1;
    }

    void Grow() {
        std::vector<Cell> old;
        old.swap(m_Cells);
        Reset(int(old.size() * 2));
        for (const Cell &cell : old)
            if (cell.state == kUsed)
                *FindOrInsert(cell.key) = cell.value;
    }

    std::vector<Cell> m_Cells;
    float m_LoadFactor;
    int m_Threshold = 0;
    int m_Taken = 0;
};
