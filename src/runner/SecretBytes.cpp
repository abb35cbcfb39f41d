/*
 * Keeps secret bytes in one fixed block that passes from owner to owner and is zeroed before
 * release.
 */
#include "runner/SecretBytes.h"

#include <cstring>

#include "frame/Platform.h"

// Each system's WipeMemory.
#if QP_WINDOWS
#include "runner/Windows/SecretBytes.inc"
#else
#include "runner/Unix/SecretBytes.inc"
#endif

namespace qp {

TSecretBytes::TSecretBytes(TSecretBytes&& Other) noexcept
    : FBytes(std::move(Other.FBytes)), FCapacity(Other.FCapacity), FSize(Other.FSize) {
  Other.FCapacity = Other.FSize = 0;
}

TSecretBytes& TSecretBytes::operator=(TSecretBytes&& Other) noexcept {
  if (this != &Other) {
    // The next assignment frees the old block, so its bytes must be zeroed first.
    Wipe();
    FBytes = std::move(Other.FBytes);
    FCapacity = Other.FCapacity;
    FSize = Other.FSize;
    Other.FCapacity = Other.FSize = 0;
  }
  return *this;
}

bool TSecretBytes::Append(std::string_view Bytes) {
  // FSize never exceeds FCapacity, so this subtraction cannot wrap, while adding the two sizes
  // could.
  if (Bytes.size() > FCapacity - FSize) return false;
  if (!Bytes.empty()) std::memcpy(FBytes.get() + FSize, Bytes.data(), Bytes.size());
  FSize += Bytes.size();
  return true;
}

void TSecretBytes::Wipe() {
  if (FBytes) WipeMemory(FBytes.get(), FCapacity);
  FSize = 0;
}

}  // namespace qp
