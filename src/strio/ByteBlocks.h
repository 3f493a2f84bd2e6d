#pragma once

#include "FreshPages.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace strio {

// Bytes kept in large blocks, only ever added to: each piece stays where it was put for as long as the blocks are
// held, and a million short texts take little more than their bytes, with no heap allocation of their own.
class ByteBlocks {
public:
    static constexpr std::size_t kFirstBlock = 4096; // bytes of the first block, unless a piece needs more
    static constexpr std::size_t kBlock = kHugePage;  // the most a block grows to, unless a piece needs more

    ByteBlocks() = default;
    ByteBlocks(ByteBlocks&& other) noexcept;
    ByteBlocks& operator=(ByteBlocks&& other) noexcept;

    // Room for `size` bytes in a row, in one block, to be filled by the caller; never null, also for 0 bytes.
    char* Allocate(std::size_t size);
    // A copy of `bytes` in the blocks.
    std::string_view Keep(std::string_view bytes);
    // Takes over the blocks of `other`: what was put there stays where it is. `other` is left empty.
    void Adopt(ByteBlocks&& other);
    // Frees every block.
    void Clear() noexcept;
    // The bytes of all the blocks held.
    std::size_t Size() const noexcept { return size_; }

private:
    std::vector<FreshBytes> blocks_;
    char* free_ = nullptr;
    std::size_t left_ = 0;
    std::size_t size_ = 0;
    std::size_t last_ = 0; // bytes of the last block started
};

} // namespace strio
