/*
 * Shares one counted block of items among the copies of an array and separates them only in
 * Resize. Data points straight into the block even when it is shared, so a holder that must not
 * change the others' items calls Resize before writing; with the length unchanged, that still
 * makes a private copy. Items are copied as raw bytes, and no constructor or destructor runs for
 * them.
 */
#include "frame/FileArray.h"

#include <atomic>
#include <cstring>
#include <new>

#include "frame/VantelShareMem.h"

namespace qp {

struct TFileArray::TBlock {
  std::atomic<std::int32_t> RefCount;
  std::int32_t Length;
  // Keeps the elements 8-byte aligned on every build.
  std::int64_t Align;
  TFileItem* Items() { return reinterpret_cast<TFileItem*>(this + 1); }
};

namespace {
std::size_t BlockBytes(std::int32_t Length) { return sizeof(TFileArray::TBlock) + sizeof(TFileItem) * std::size_t(Length); }
}  // namespace

namespace {
// The 64 spare bytes exceed the 16-byte header, so a block's size stays below 2 GiB.
constexpr std::int32_t kMaxLength = std::int32_t((0x7FFFFFFF - 64) / sizeof(TFileItem));
}  // namespace

static_assert(sizeof(TFileArray::TBlock) % 8 == 0, "elements stay 8-byte aligned");

TFileArray::TFileArray(const TFileArray& o) : FBlock(o.FBlock) {
  if (FBlock) FBlock->RefCount.fetch_add(1, std::memory_order_relaxed);
}

TFileArray::~TFileArray() {
  // fetch_sub returns the count before the step, so 1 means this was the last holder.
  if (FBlock && FBlock->RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    FBlock->~TBlock();
    FreeMem(FBlock);
  }
}

std::int32_t TFileArray::Length() const { return FBlock ? FBlock->Length : 0; }
TFileItem* TFileArray::Data() const { return FBlock ? FBlock->Items() : nullptr; }
bool TFileArray::IsShared() const { return FBlock && FBlock->RefCount.load(std::memory_order_acquire) > 1; }

void TFileArray::Resize(std::int32_t NewLength) {
  if (NewLength < 0) NewLength = 0;
  if (NewLength > kMaxLength) throw std::bad_alloc();
  std::int32_t Old = Length();
  if (NewLength == Old && !IsShared()) return;
  if (NewLength == 0) {
    *this = TFileArray();
    return;
  }
  if (IsShared()) {
    // Copy on resize: the other holders keep the old block untouched.
    auto* Fresh = static_cast<TBlock*>(GetMem(BlockBytes(NewLength)));
    new (Fresh) TBlock{{1}, NewLength, 0};
    std::int32_t Kept = Old < NewLength ? Old : NewLength;
    // From 5 items to 8, 5 are copied and 3 zeroed; from 5 to 3, 3 are copied and none zeroed.
    std::memcpy(Fresh->Items(), FBlock->Items(), sizeof(TFileItem) * std::size_t(Kept));
    std::memset(Fresh->Items() + Kept, 0, sizeof(TFileItem) * std::size_t(NewLength - Kept));
    TFileArray Previous(std::move(*this));  // drops our share of the old block
    FBlock = Fresh;
    return;
  }
  if (!FBlock) {
    FBlock = static_cast<TBlock*>(AllocMem(BlockBytes(NewLength)));
    new (FBlock) TBlock{{1}, NewLength, 0};
    return;
  }
  // Only a sole holder gets here, because the block may move; pointers from an earlier Data call
  // are then stale.
  FBlock = static_cast<TBlock*>(ReallocMem(FBlock, BlockBytes(NewLength)));
  if (NewLength > Old)
    std::memset(FBlock->Items() + Old, 0, sizeof(TFileItem) * std::size_t(NewLength - Old));
  FBlock->Length = NewLength;
}

}  // namespace qp
