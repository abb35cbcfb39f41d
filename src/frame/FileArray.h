// FileArray.h - the module's reference-counted, resizable array of TFileItem.
//
// Copies of a TFileArray share one block. Resizing a shared array first gives
// this holder a private copy of the elements that fit the new length, so the
// other holders (and every TFileItem* into their block) keep the old elements
// unchanged. Elements that an array adds are zero bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "frame/VantelIntf.h"

namespace qp {

class TFileArray {
 public:
  TFileArray() = default;
  TFileArray(const TFileArray& o);
  TFileArray(TFileArray&& o) noexcept : FBlock(std::exchange(o.FBlock, nullptr)) {}
  TFileArray& operator=(TFileArray o) noexcept {
    std::swap(FBlock, o.FBlock);
    return *this;
  }
  ~TFileArray();

  std::int32_t Length() const;
  // Raises std::bad_alloc when memory is exhausted; the array is unchanged then.
  void Resize(std::int32_t NewLength);

  // Element access. Writing through a shared array is outside the contract:
  // Resize first, which makes the array this holder's own.
  TFileItem* Data() const;
  TFileItem& operator[](std::int32_t Index) const { return Data()[Index]; }
  bool IsShared() const;

 // The shared block: its count, its length, then the elements.
  struct TBlock;

 private:
  TBlock* FBlock = nullptr;  // null for the empty array
};

}  // namespace qp
