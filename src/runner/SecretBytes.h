// SecretBytes.h - memory for a password: allocated once at its full size,
// never copied or moved to another block, overwritten with zeros before it is
// released, so no copy of the secret stays behind in freed memory.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace qp {

// Overwrites Length bytes at Bytes with zeros in a way the compiler may not
// drop as a dead store.
void WipeMemory(void* Bytes, std::size_t Length);

class TSecretBytes {
 public:
  TSecretBytes() = default;
  explicit TSecretBytes(std::size_t Capacity) : FBytes(new char[Capacity]), FCapacity(Capacity) {}
  // Moving hands over the block itself; the bytes are not copied.
  TSecretBytes(TSecretBytes&& Other) noexcept;
  TSecretBytes& operator=(TSecretBytes&& Other) noexcept;
  TSecretBytes(const TSecretBytes&) = delete;
  TSecretBytes& operator=(const TSecretBytes&) = delete;
  ~TSecretBytes() { Wipe(); }

  // Appends bytes up to the capacity; false (nothing appended) when they do
  // not fit.
  bool Append(std::string_view Bytes);
  std::string_view View() const { return {FBytes.get(), FSize}; }
  // Zeros the whole block and empties it; the block stays allocated.
  void Wipe();

 private:
  std::unique_ptr<char[]> FBytes;
  std::size_t FCapacity = 0;
  std::size_t FSize = 0;
};

}  // namespace qp
