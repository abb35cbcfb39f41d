// Counts a recursive XML listing of a million entries and compares the time
// with plain passes over the same bytes: finding every line feed and looking
// at every byte once. The count should stay a small multiple of them: linear
// in the listing's length, with no copy of the document per entry.
//
//   commands_bench [LINES]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchFigures.h"
#include "commands/ListingStatistics.h"

namespace {

// A recursive listing in the client's XML form: one entry of about 200
// bytes per line of the text form, every tenth a directory.
std::string MakeListing(long Lines) {
  std::string Text;
  Text.reserve(std::size_t(Lines) * 220);
  Text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lists>\n<list\n   path=\".\">\n";
  char Entry[400];
  for (long I = 1; I < Lines; ++I) {
    if (I % 10 == 0) {
      std::snprintf(Entry, sizeof Entry,
                    "<entry\n   kind=\"dir\">\n<name>dir%ld</name>\n<commit\n   revision=\"%ld\">\n"
                    "<author>builder</author>\n<date>2026-12-22T03:03:00.123456Z</date>\n</commit>\n</entry>\n",
                    I, 4000 + I % 700);
    } else {
      std::snprintf(Entry, sizeof Entry,
                    "<entry\n   kind=\"file\">\n<name>dir%ld/file%ld.c</name>\n<size>%ld</size>\n<commit\n"
                    "   revision=\"%ld\">\n<author>builder</author>\n<date>2026-12-22T03:03:00.123456Z</date>\n"
                    "</commit>\n</entry>\n",
                    I / 10, I, (I * 7919) % 5000000, 4000 + I % 700);
    }
    Text += Entry;
  }
  return Text + "</list>\n</lists>\n";
}

}  // namespace

int main(int argc, char** argv) {
  const long Lines = argc > 1 ? std::atol(argv[1]) : 1000000;  // entries
  const std::string Listing = MakeListing(Lines);

  volatile std::size_t Sink = 0;
  const double Read = qpbench::BestSeconds(7, [&] {
    std::size_t Feeds = 0;
    for (const char* P = Listing.data(), *End = P + Listing.size();
         (P = static_cast<const char*>(std::memchr(P, '\n', std::size_t(End - P)))) != nullptr; ++P)
      ++Feeds;
    Sink = Feeds;
  });
  // Every byte looked at once, as a reader that goes byte by byte does.
  const double Touch = qpbench::BestSeconds(7, [&] {
    unsigned Sum = 0;
    for (unsigned char C : Listing) Sum = Sum * 31 + C;
    Sink = Sum;
  });
  qp::TListingStatistics Figures;
  const double Count = qpbench::BestSeconds(7, [&] { qp::CountListing(Listing, Figures); });

  std::printf("listing: %ld entries, %zu bytes\n", Lines, Listing.size());
  std::printf("figures: %lld files, %lld directories, %lld bytes\n", (long long)Figures.Files,
              (long long)Figures.Directories, (long long)Figures.TotalSize);
  std::printf("read (find every line feed):  %8.2f ms\n", Read * 1e3);
  std::printf("read (every byte, one by one): %8.2f ms\n", Touch * 1e3);
  std::printf("count:                        %8.2f ms  (%.1fx the line-feed pass, %.1fx the byte pass, %.0f ns per entry)\n",
              Count * 1e3, Count / Read, Count / Touch, Count * 1e9 / double(Lines));
  // The lines that bench/run.sh collects.
  std::printf("FIGURE\tstatistics count\t%.2f\tms\tfinding every line feed %.2f ms\t%.2f\n", Count * 1e3, Read * 1e3,
              Count / Read);
  std::printf("FIGURE\tstatistics count (byte read)\t%.2f\tms\treading every byte %.2f ms\t%.2f\n", Count * 1e3,
              Touch * 1e3, Count / Touch);
  return 0;
}
