#include "runner/SecretBytes.h"

#include <cstring>
#include <new>

#include "frame/Platform.h"

namespace qp {
// Memory of the module's own, outside the host's heap: Size bytes, or null
// when there are none to be had.
static void* OwnMemory(std::size_t Size);
static void FreeOwnMemory(void* Block);
}  // namespace qp

// Each system's WipeMemory and own memory.
#if QP_WINDOWS
#include "runner/Windows/SecretBytes.inc"
#else
#include "runner/Unix/SecretBytes.inc"
#endif

namespace qp {

// The bytes follow the header in the same block.
struct TSecretBytes::TBlock {
  TBlock* Previous;
  TBlock* Next;
  std::size_t Capacity;
  std::size_t Size;
  char* Bytes() { return reinterpret_cast<char*>(this + 1); }
  // Zeros the bytes and empties the block.
  void Wipe() {
    WipeMemory(Bytes(), Capacity);
    Size = 0;
  }
};

namespace {

// Every block allocated and not yet freed. The module calls in on one thread
// (the host's), so the list needs no lock.
TSecretBytes::TBlock* gBlocks = nullptr;

}  // namespace

TSecretBytes::TSecretBytes(std::size_t Capacity) {
  void* Memory = OwnMemory(sizeof(TBlock) + Capacity);
  if (!Memory) throw std::bad_alloc();
  FBlock = new (Memory) TBlock{nullptr, gBlocks, Capacity, 0};
  if (gBlocks) gBlocks->Previous = FBlock;
  gBlocks = FBlock;
}

TSecretBytes::~TSecretBytes() { Release(); }

void TSecretBytes::Release() {
  if (!FBlock) return;
  FBlock->Wipe();
  if (FBlock->Previous)
    FBlock->Previous->Next = FBlock->Next;
  else
    gBlocks = FBlock->Next;
  if (FBlock->Next) FBlock->Next->Previous = FBlock->Previous;
  FreeOwnMemory(FBlock);
  FBlock = nullptr;
}

TSecretBytes::TSecretBytes(TSecretBytes&& Other) noexcept : FBlock(Other.FBlock) { Other.FBlock = nullptr; }

TSecretBytes& TSecretBytes::operator=(TSecretBytes&& Other) noexcept {
  if (this != &Other) {
    Release();
    FBlock = Other.FBlock;
    Other.FBlock = nullptr;
  }
  return *this;
}

bool TSecretBytes::Append(std::string_view Bytes) {
  if (Bytes.empty()) return true;
  if (!FBlock || Bytes.size() > FBlock->Capacity - FBlock->Size) return false;
  std::memcpy(FBlock->Bytes() + FBlock->Size, Bytes.data(), Bytes.size());
  FBlock->Size += Bytes.size();
  return true;
}

std::string_view TSecretBytes::View() const {
  return FBlock ? std::string_view(FBlock->Bytes(), FBlock->Size) : std::string_view();
}

void TSecretBytes::Wipe() {
  if (FBlock) FBlock->Wipe();
}

void WipeEverySecret() {
  for (TSecretBytes::TBlock* Block = gBlocks; Block; Block = Block->Next) Block->Wipe();
}

}  // namespace qp
