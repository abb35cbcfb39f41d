/*
 * Prints a message box once, then reads keys until one settles the answer, redrawing only the
 * button line in place when the focus moves.
 */
#include "host/interactive/MessageBoxDialog.h"

#include <algorithm>
#include <iostream>

#include "host/interactive/Frames.h"
#include "host/interactive/Terminal.h"

namespace qp::host::term {

int RunMessageBox(const TMessageBox& Box, const TStyle& Style) {
  std::vector<TButton> Buttons = ButtonsOf(Box.Style);
  std::size_t Focus = DefaultButtonOf(Box.Style, Buttons.size());
  TBoxPicture Picture = DrawMessageBox(Box.Caption, Box.Text, Box.Style, Buttons, Focus, TerminalWidth(), Style);
  for (const std::string& Line : Picture.Lines) std::cout << Line << "\n";
  std::cout.flush();
  // After the last line the cursor stands one row below the box: with 7 lines and the buttons at
  // index 5, they are 7 - 5 = 2 rows up.
  const std::size_t Below = Picture.Lines.size() - Picture.ButtonLine;  // lines from the cursor up to the buttons
  int Escape = EscapeButtonOf(Buttons);
  for (;;) {
    char Letter = 0;
    TKey Key = ReadKey(&Letter);
    std::size_t Was = Focus;
    if (Key == TKey::Enter) break;
    // A button's letter presses it at once, as on Windows.
    const auto Pressed = std::find_if(Buttons.begin(), Buttons.end(),
                                      [&](const TButton& B) { return Letter && B.Key == Letter; });
    if (Pressed != Buttons.end()) return Pressed->Answer;
    if (Key == TKey::EndOfInput) break;  // nobody left to answer: the focused button
    // Without a cancel button Escape is -1, and these keys leave the box waiting.
    if ((Key == TKey::Escape || Key == TKey::Interrupt) && Escape >= 0) {
      Focus = std::size_t(Escape);
      break;
    }
    if (Key == TKey::Right || Key == TKey::Tab) Focus = (Focus + 1) % Buttons.size();
    // The size is added before subtracting because Focus is unsigned: from 0 of 3 buttons, (0 + 3
    // - 1) % 3 gives 2, the last.
    if (Key == TKey::Left || Key == TKey::BackTab) Focus = (Focus + Buttons.size() - 1) % Buttons.size();
    if (Focus != Was) {
      WriteRaw("\033[" + std::to_string(Below) + "A\r" + ButtonLine(Buttons, Focus, Picture.InnerWidth, Style) +
               "\033[" + std::to_string(Below) + "B\r");
    }
  }
  return Buttons[Focus].Answer;
}

}  // namespace qp::host::term
