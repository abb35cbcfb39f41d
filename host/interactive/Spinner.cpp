/*
 * Draws a progress line from a second thread while the caller is busy. Start launches Spin, which
 * redraws it until Stop sets FStop, joins the thread and erases the line. Frames call FDetail and
 * FWrite with FLock held, so neither may call Stop.
 */
#include "host/interactive/Spinner.h"

#include <algorithm>
#include <cstdio>

#include "host/interactive/Listing.h"

namespace qp::host::term {

std::string CopyProgress(std::int64_t Written, std::int64_t Total) {
  if (Total < 0) return HumanSize(Written);
  std::string Text = HumanSize(Written) + " of " + HumanSize(Total);
  // A Total of 0 gets no percentage, as it would divide by zero; a Written beyond Total still
  // shows 100%.
  if (Total > 0) Text += " (" + std::to_string(std::min<std::int64_t>(Written, Total) * 100 / Total) + "%)";
  return Text;
}

std::string SpinnerFrame(std::chrono::milliseconds Elapsed, const std::string& Detail) {
  static const char* const Glyphs[] = {"⠋", "⠙", "⠹", "⠸", "⠼", "⠴", "⠦", "⠧", "⠇", "⠏"};
  // 2140 ms gives 21 tenths: "2.1s" and glyph 1.
  long long Tenths = Elapsed.count() / 100;
  char Seconds[32];
  std::snprintf(Seconds, sizeof Seconds, "%lld.%llds", Tenths / 10, Tenths % 10);
  return std::string(Glyphs[Tenths % 10]) + " working " + Seconds + (Detail.empty() ? "" : " · " + Detail) +
         " · Ctrl-C cancels";
}

TSpinner::TSpinner(std::function<void(const std::string&)> Write, std::chrono::milliseconds Delay)
    : FWrite(std::move(Write)), FDelay(Delay) {}

TSpinner::~TSpinner() { Stop(); }

void TSpinner::Start() {
  if (FThread.joinable()) return;
  FStop = false;
  FDrawn = false;
  FThread = std::thread(&TSpinner::Spin, this, std::chrono::steady_clock::now());
}

void TSpinner::Stop() {
  if (!FThread.joinable()) return;
  {
    // Without the lock, the wake could fall between Spin's check of FStop and its wait, and be
    // missed until the next frame.
    std::lock_guard<std::mutex> Hold(FLock);
    FStop = true;
  }
  FWake.notify_all();
  FThread.join();
  // The thread has ended: its flag is ours to read now.
  if (FDrawn) FWrite("\r\033[K");
}

void TSpinner::Spin(std::chrono::steady_clock::time_point Begin) {
  std::unique_lock<std::mutex> Hold(FLock);
  auto Next = Begin + FDelay;
  // False means the deadline passed with no stop asked, so a frame is due.
  while (!FWake.wait_until(Hold, Next, [this] { return FStop; })) {
    auto Elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Begin);
    FWrite("\r" + SpinnerFrame(Elapsed, FDetail ? FDetail() : std::string()) + "\033[K");
    FDrawn = true;
    Next += std::chrono::milliseconds(100);
  }
}

}  // namespace qp::host::term
