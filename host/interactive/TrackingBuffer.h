// TrackingBuffer.h - a stream buffer that passes everything on to another and
// remembers the last byte, so the shell can end a command's output that lacks
// a line feed before it draws the next prompt. A hook runs before each write
// (the shell clears its spinner's line there).
#pragma once

#include <functional>
#include <streambuf>
#include <utility>

namespace qp::host::term {

class TTrackingBuffer final : public std::streambuf {
 public:
  explicit TTrackingBuffer(std::streambuf* Target) : FTarget(Target) {}
  bool AtLineStart() const { return FLast == '\n'; }
  void MarkLineStart() { FLast = '\n'; }
  void BeforeWrite(std::function<void()> Hook) { FBeforeWrite = std::move(Hook); }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (FBeforeWrite) FBeforeWrite();
    FLast = traits_type::to_char_type(c);
    return FTarget->sputc(FLast);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (n <= 0) return 0;
    if (FBeforeWrite) FBeforeWrite();
    FLast = s[n - 1];
    return FTarget->sputn(s, n);
  }
  int sync() override { return FTarget->pubsync(); }

 private:
  std::streambuf* FTarget;  // not ours
  char FLast = '\n';
  std::function<void()> FBeforeWrite;
};

}  // namespace qp::host::term
