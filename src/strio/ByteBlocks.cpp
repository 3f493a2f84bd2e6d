/*
 * Hands out stretches of memory cut one after another from large blocks. free_ and left_ describe
 * the rest of the current block, and last_ steers the size of the next one. When a piece does not
 * fit, the rest of the current block is given up and a new block becomes the current one.
 */
#include "ByteBlocks.h"

#include "FreshPages.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace strio {

ByteBlocks::ByteBlocks(ByteBlocks&& other) noexcept
    : blocks_(std::move(other.blocks_)), free_(std::exchange(other.free_, nullptr)),
      left_(std::exchange(other.left_, 0)), size_(std::exchange(other.size_, 0)), last_(std::exchange(other.last_, 0)) {
    other.blocks_.clear();
}

ByteBlocks& ByteBlocks::operator=(ByteBlocks&& other) noexcept {
    if (this != &other) {
        blocks_ = std::move(other.blocks_);
        other.blocks_.clear();
        free_ = std::exchange(other.free_, nullptr);
        left_ = std::exchange(other.left_, 0);
        size_ = std::exchange(other.size_, 0);
        last_ = std::exchange(other.last_, 0);
    }
    return *this;
}

char* ByteBlocks::Allocate(std::size_t size) {
    // The null check also catches a request for 0 bytes before any block exists; it gets a shared
    // static byte instead of starting a block.
    if (size > left_ || free_ == nullptr) {
        if (size == 0) {
            static char none[1];
            return none;
        }
        // Blocks start small and double up to kBlock, so that a few short texts take little room.
        const std::size_t grown = std::min(kBlock, std::max(kFirstBlock, 2 * last_));
        // Small pieces get blocks of 4096, 8192, 16384 bytes and so on up to 2 MiB; a piece of
        // 5,000,000 bytes gets a block of exactly that size, and the block after it is 2 MiB
        // again.
        const std::size_t bytes = std::max(grown, size);
        blocks_.reserve(blocks_.size() + 1);
        blocks_.push_back(NewFreshBytes(bytes));
        free_ = blocks_.back().get();
        last_ = bytes;
        left_ = bytes;
        size_ += bytes;
    }
    char* at = free_;
    free_ += size;
    left_ -= size;
    return at;
}

std::string_view ByteBlocks::Keep(std::string_view bytes) {
    char* at = Allocate(bytes.size());
    if (!bytes.empty())
        std::memcpy(at, bytes.data(), bytes.size());
    return {at, bytes.size()};
}

void ByteBlocks::Adopt(ByteBlocks&& other) {
    if (&other == this)
        return;
    // Room first, so that a failure leaves both as they were.
    blocks_.reserve(blocks_.size() + other.blocks_.size());
    // Allocate goes on from free_, not from the last block in the list, so the order of the blocks
    // does not matter. Unused room in the adopted blocks still counts in size_ but is not handed
    // out any more.
    for (FreshBytes& block : other.blocks_)
        blocks_.push_back(std::move(block)); // this one's free room stays where it is
    size_ += other.size_;
    other.blocks_.clear();
    other.free_ = nullptr;
    other.left_ = 0;
    other.size_ = 0;
    other.last_ = 0;
}

// Views and pointers handed out earlier dangle from here on. With last_ at 0, the next block is
// small again.
void ByteBlocks::Clear() noexcept {
    blocks_.clear();
    free_ = nullptr;
    left_ = 0;
    size_ = 0;
    last_ = 0;
}

} // namespace strio
