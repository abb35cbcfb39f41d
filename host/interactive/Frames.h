// Frames.h - the framed pictures the shell draws for what the module shows:
// a message box with its caption, text and buttons, and the title block of
// the host's command-line prompt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/interactive/Listing.h"

namespace qp::host::term {

// A button of a message box and the answer it gives (IDOK = 1, IDCANCEL = 2...).
struct TButton {
  std::string Label;
  int Answer = 0;
  char Key = 0;  // the letter that presses it (lower case), 0 for none
};

// The buttons that a message box style asks for (its low four bits), the one
// that has the focus first (bits 8-11), and the one Escape presses (-1: none).
std::vector<TButton> ButtonsOf(std::uint32_t BoxStyle);
std::size_t DefaultButtonOf(std::uint32_t BoxStyle, std::size_t Count);
int EscapeButtonOf(const std::vector<TButton>& Buttons);

struct TBoxPicture {
  std::vector<std::string> Lines;  // top edge to bottom edge
  std::size_t ButtonLine = 0;      // index of the line with the buttons
  int InnerWidth = 0;              // columns between the two side edges
};

// The message box drawn to fit MaxWidth columns: long lines wrap, tabs
// expand, line ends of every kind break lines.
TBoxPicture DrawMessageBox(const std::string& Caption, const std::string& Text, std::uint32_t BoxStyle,
                           const std::vector<TButton>& Buttons, std::size_t Focus, int MaxWidth, const TStyle& Style);

// The button line of a box (for redrawing it when the focus moves).
std::string ButtonLine(const std::vector<TButton>& Buttons, std::size_t Focus, int InnerWidth, const TStyle& Style);

// The title block above the prompted line: the caption, the folder the line
// runs in, what is selected and the keys.
std::vector<std::string> DrawPromptTitle(const std::string& Caption, const std::string& Folder,
                                         const std::string& Selected, const std::string& ShellName,
                                         const TStyle& Style);

}  // namespace qp::host::term
