// SecretBytes.h - memory for a password: allocated once at its full size,
// never copied or moved to another block, overwritten with zeros before it is
// released, so no copy of the secret stays behind in freed memory.
//
// The blocks are the module's own memory (the process's heap on Windows, the
// C library's on POSIX), never the host's heap, and the module keeps a list
// of them there: at the end of the process, when the host's heap may be gone,
// every secret still held is wiped where it lies without a look into the
// host's memory.
#pragma once

#include <cstddef>
#include <string_view>

namespace qp {

// Overwrites Length bytes at Bytes with zeros in a way the compiler may not
// drop as a dead store.
void WipeMemory(void* Bytes, std::size_t Length);

class TSecretBytes {
 public:
  TSecretBytes() = default;
  // Throws std::bad_alloc when the block cannot be had.
  explicit TSecretBytes(std::size_t Capacity);
  // Moving hands over the block itself; the bytes are not copied.
  TSecretBytes(TSecretBytes&& Other) noexcept;
  TSecretBytes& operator=(TSecretBytes&& Other) noexcept;
  TSecretBytes(const TSecretBytes&) = delete;
  TSecretBytes& operator=(const TSecretBytes&) = delete;
  // Wipes the block and gives it back.
  ~TSecretBytes();

  // Appends bytes up to the capacity; false (nothing appended) when they do
  // not fit.
  bool Append(std::string_view Bytes);
  std::string_view View() const;
  // Zeros the whole block and empties it; the block stays allocated.
  void Wipe();

  // The list's links, the capacity, the size and the bytes, in one block.
  struct TBlock;

 private:
  // Wipes the block, takes it off the list and frees it.
  void Release();

  TBlock* FBlock = nullptr;
};

// Zeros and empties every secret block still allocated, in place, and frees
// nothing: for the end of the process. Touches only the blocks and their list.
void WipeEverySecret();

}  // namespace qp
