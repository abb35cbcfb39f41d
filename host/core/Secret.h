// Secret.h - a password held in memory: stored once in a buffer of its own
// (never moved by growth), and wiped when it is replaced or goes, with a
// clearing call the compiler may not drop.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace qp::host {

// Clears Length bytes at Bytes (POSIX explicit_bzero, Windows SecureZeroMemory).
void WipeBytes(void* Bytes, std::size_t Length);

// Wipes a string's characters (a copy that must not linger) and empties it.
template <class TChar>
void WipeString(std::basic_string<TChar>& Text) {
  if (!Text.empty()) WipeBytes(&Text[0], Text.size() * sizeof(TChar));
  Text.clear();
}

class TSecret {
 public:
  TSecret() = default;
  ~TSecret() { Wipe(); }
  TSecret(const TSecret&) = delete;
  TSecret& operator=(const TSecret&) = delete;

  // Wipes what it held, then holds a copy of Text.
  void Assign(std::string_view Text);
  void Wipe();
  std::string_view View() const { return {FBytes.get(), FSize}; }

 private:
  std::unique_ptr<char[]> FBytes;  // ours; wiped before it is freed
  std::size_t FSize = 0;
};

}  // namespace qp::host
