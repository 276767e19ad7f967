#pragma once
// The records blocks allocate for themselves and whose address they keep in a
// "Buffer" local, as compositions store it. Only the block's own record is
// ever handed out or freed: a loaded local holds an address of another run.

#include "blocks/common/BlockPrototypes.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

namespace Blocks {

template <class Record> class BlockRecords {
public:
    // A fresh record in place of the block's earlier one, its address in the local.
    template <class... Arguments> Record *New(ZMBehavior *iBlock, int iLocal, Arguments &&...iArguments) {
        std::unique_ptr<Record> &record = m_Records[iBlock];
        record = std::make_unique<Record>(std::forward<Arguments>(iArguments)...);
        WriteLocal(iBlock, iLocal, Address(reinterpret_cast<std::uintptr_t>(record.get())));
        return record.get();
    }
    void Free(ZMBehavior *iBlock, int iLocal) {
        if (m_Records.erase(iBlock))
            WriteLocal(iBlock, iLocal, Address(0));
    }
    // Null for a block that has none.
    Record *Of(const ZMBehavior *iBlock) const {
        auto found = m_Records.find(iBlock);
        return found == m_Records.end() ? nullptr : found->second.get();
    }

private:
    // A 32-bit word in compositions.
    using Address = ZMDWORD;
    static_assert(sizeof(Address) == 4, "a record's address is a 4-byte local");

    std::unordered_map<const ZMBehavior *, std::unique_ptr<Record>> m_Records;
};

} // namespace Blocks
