/*
 * Builds message boxes and the prompt's title as lines of text and leaves writing them to the
 * caller. ButtonsOf turns the box style into an ordered button list; the focus, default and escape
 * positions are all indexes into that list. DrawMessageBox sizes the box from its widest content,
 * then wraps the text to fit. It records the inner width and the button row's index, which are
 * what ButtonLine needs to draw that row again with another focus. Widths are taken from text
 * without style sequences, which are added afterwards.
 */
#include "host/interactive/Frames.h"

#include <algorithm>

#include "host/interactive/TextWidth.h"

namespace qp::host::term {

namespace {

// These are the values the Windows MessageBox function returns, so they must not be renumbered.
constexpr int kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6, kIdNo = 7,
              kIdTryAgain = 10, kIdContinue = 11;

// Piece is a string because a line-drawing character takes several bytes in UTF-8.
std::string Repeat(const char* Piece, int Count) {
  std::string Out;
  for (int i = 0; i < Count; ++i) Out += Piece;
  return Out;
}

// Splits text at every line end: CR LF, LF or CR alone.
std::vector<std::string> TextLines(const std::string& Text) {
  // Starting with one line means an empty text still yields one empty line.
  std::vector<std::string> Lines(1);
  for (std::size_t i = 0; i < Text.size(); ++i) {
    char c = Text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
      Lines.emplace_back();
    } else {
      Lines.back() += c;
    }
  }
  // A text that ends with a line end has no empty line after it.
  if (Lines.size() > 1 && Lines.back().empty()) Lines.pop_back();
  return Lines;
}

const char* IconOf(std::uint32_t BoxStyle) {
  // The icon and the buttons sit in separate hex digits: 0x34 gives "(!) " here and the Yes/No
  // pair in ButtonsOf.
  switch (BoxStyle & 0xF0) {
    case 0x10: return "(x) ";
    case 0x20: return "(?) ";
    case 0x30: return "(!) ";
    case 0x40: return "(i) ";
    default: return "";
  }
}

int ButtonsWidth(const std::vector<TButton>& Buttons) {
  int Width = 0;
  // Must match what ButtonLine draws: four columns around each label and two between buttons.
  // Labels of 2 and 10 columns give 6 + 16 = 22.
  for (const TButton& B : Buttons) Width += DisplayWidth(B.Label) + 4 + (Width ? 2 : 0);
  return Width;
}

}  // namespace

std::vector<TButton> ButtonsOf(std::uint32_t BoxStyle) {
  switch (BoxStyle & 0xF) {
    // As a Japanese Windows labels them: the letter in brackets presses the
    // button; Esc presses キャンセル.
    case 1: return {{"OK", kIdOk}, {"キャンセル", kIdCancel}};
    case 2: return {{"中止(A)", kIdAbort, 'a'}, {"再試行(R)", kIdRetry, 'r'}, {"無視(I)", kIdIgnore, 'i'}};
    case 3: return {{"はい(Y)", kIdYes, 'y'}, {"いいえ(N)", kIdNo, 'n'}, {"キャンセル", kIdCancel}};
    case 4: return {{"はい(Y)", kIdYes, 'y'}, {"いいえ(N)", kIdNo, 'n'}};
    case 5: return {{"再試行(R)", kIdRetry, 'r'}, {"キャンセル", kIdCancel}};
    case 6: return {{"キャンセル", kIdCancel}, {"再実行(T)", kIdTryAgain, 't'}, {"続行(C)", kIdContinue, 'c'}};
    default: return {{"OK", kIdOk}};
  }
}

std::size_t DefaultButtonOf(std::uint32_t BoxStyle, std::size_t Count) {
  // The third hex digit counts from zero: 0x100 focuses the second button. An index past the last
  // button falls back to the first.
  std::size_t Index = (BoxStyle >> 8) & 0xF;
  return Index < Count ? Index : 0;
}

// Returns an index into Buttons, not an answer code; -1, as for a Yes/No box, means that no button
// stands for Esc.
int EscapeButtonOf(const std::vector<TButton>& Buttons) {
  for (std::size_t i = 0; i < Buttons.size(); ++i)
    if (Buttons[i].Answer == kIdCancel) return int(i);
  // A box with OK alone closes with OK, as a window's close box does.
  return Buttons.size() == 1 && Buttons[0].Answer == kIdOk ? 0 : -1;
}

std::string ButtonLine(const std::vector<TButton>& Buttons, std::size_t Focus, int InnerWidth, const TStyle& Style) {
  std::string Row;
  for (std::size_t i = 0; i < Buttons.size(); ++i) {
    if (i) Row += "  ";
    // Brackets and blanks take the same columns, so moving the focus does not shift the row.
    if (i == Focus)
      Row += Style.Bold + "[ " + Buttons[i].Label + " ]" + Style.Reset;
    else
      Row += "  " + Buttons[i].Label + "  ";
  }
  int Width = ButtonsWidth(Buttons);
  // An odd spare column goes to the right: 27 columns for a row of 22 leave 2 and 3. The clamps
  // matter because a negative count would become a huge size_t.
  int Left = std::max(0, (InnerWidth - Width) / 2);
  int Right = std::max(0, InnerWidth - Width - Left);
  return "│" + std::string(std::size_t(Left), ' ') + Row + std::string(std::size_t(Right), ' ') + "│";
}

TBoxPicture DrawMessageBox(const std::string& Caption, const std::string& Text, std::uint32_t BoxStyle,
                           const std::vector<TButton>& Buttons, std::size_t Focus, int MaxWidth, const TStyle& Style) {
  const int Margin = 2;  // blank columns inside each side edge
  std::string Title = std::string(IconOf(BoxStyle)) + ExpandTabs(Caption);
  std::vector<std::string> Lines;
  // Tabs are expanded before anything is measured, since a tab has no fixed width.
  for (const std::string& L : TextLines(Text)) Lines.push_back(ExpandTabs(L));

  int Widest = ButtonsWidth(Buttons);
  Widest = std::max(Widest, DisplayWidth(Title) + 2);
  for (const std::string& L : Lines) Widest = std::max(Widest, DisplayWidth(L));
  // MaxWidth includes the two side edges, and the inner limit never drops below 12. With MaxWidth
  // 80 and a line of 100 columns, Inner is 78 and TextWidth 74.
  int Inner = std::min(Widest + 2 * Margin, std::max(MaxWidth - 2, 12));
  int TextWidth = Inner - 2 * Margin;

  TBoxPicture Picture;
  Picture.InnerWidth = Inner;
  // The caption sits in the top edge; one too long for it is cut.
  std::string ShownTitle = WrapToWidth(Title, std::max(1, Inner - 4))[0];
  // Besides the title, the edge holds a dash and two blanks, hence the 3 below: Inner 78 and a
  // title of 10 leave 65 dashes.
  int TitleWidth = DisplayWidth(ShownTitle);
  Picture.Lines.push_back("┌─ " + Style.Bold + ShownTitle + Style.Reset + " " +
                          Repeat("─", std::max(0, Inner - TitleWidth - 3)) + "┐");
  std::string Blank = "│" + std::string(std::size_t(Inner), ' ') + "│";
  std::string Pad(std::size_t(Margin), ' ');
  Picture.Lines.push_back(Blank);
  for (const std::string& L : Lines)
    for (const std::string& Piece : WrapToWidth(L, TextWidth))
      Picture.Lines.push_back("│" + Pad + PadRight(Piece, TextWidth) + Pad + "│");
  Picture.Lines.push_back(Blank);
  // Taken before the push, so the size is the index the button row is about to get.
  Picture.ButtonLine = Picture.Lines.size();
  Picture.Lines.push_back(ButtonLine(Buttons, Focus, Inner, Style));
  Picture.Lines.push_back("└" + Repeat("─", Inner) + "┘");
  return Picture;
}

// The frame is open on the right, so nothing is measured or cut here. The result has three lines,
// or four when something is selected.
std::vector<std::string> DrawPromptTitle(const std::string& Caption, const std::string& Folder,
                                         const std::string& Selected, const std::string& ShellName,
                                         const TStyle& Style) {
  std::vector<std::string> Lines;
  Lines.push_back("┌─ " + Style.Bold + Caption + Style.Reset);
  Lines.push_back("│ folder: " + Folder);
  if (!Selected.empty())
    Lines.push_back("│ selected: " + Style.Warning + "\"" + Selected + "\"" + Style.Reset +
                    " (typing replaces it)");
  Lines.push_back("└ " + Style.Dim + "Enter runs the line with " + ShellName +
                  " in that folder; Esc or an empty line cancels" + Style.Reset);
  return Lines;
}

}  // namespace qp::host::term
