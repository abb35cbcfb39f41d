// SVNAction.h - the base of the seven working-copy commands.
#pragma once

#include <cstdint>
#include <string_view>

#include "commands/PromptLine.h"
#include "frame/InterfacedObject.h"

namespace qp {

class TSVNObserver;

// Offers the host's IAction. The interface's operations stay in this class
// (each runs its body guarded, so no error reaches the host) and forward to
// four virtuals that every command overrides. They are named apart from the
// interface's operations so that a command's override can never hide or
// replace one of the host-facing entries.
class T0SVNAction : public TInterfacedObject<IAction> {
 public:
  // Observer: the one shared observer; neither counted nor released here. The
  // host's registration keeps it alive as long as the commands.
  explicit T0SVNAction(TSVNObserver* Observer) : FObserver(Observer) {}

  // IAction
  void QP_STDCALL GetCaption(BSTR* Result) final;
  std::int32_t QP_STDCALL GetExtraValue() final;
  void QP_STDCALL GetExtraObject(IInterface** Result) final;
  bool QP_STDCALL Execute() final;
  void QP_STDCALL GetIdentifier(AnsiRef* Result) final;
  void QP_STDCALL GetDescription(BSTR* Result) final;
  bool QP_STDCALL GetEnabled() final;

 protected:
  virtual std::string_view Identifier() const = 0;  // ANSI
  virtual std::u16string_view Description() const = 0;
  virtual std::u16string_view Caption() const = 0;
  // The command's work; its answer is Execute's. An error raised here makes
  // Execute answer false.
  virtual bool Run() = 0;

  // Opens the host's command-line prompt titled Caption, prefilled with
  // CommandText and the names of the active pane's selected items (or of its
  // focused item when none is selected), each quoted where the line's runner
  // needs it (PromptWord), working in the pane's folder; each name is written
  // as the command's svn reads it by Rule (SvnPathName). SelStart and
  // SelLength give the selection unless the line is shorter than SelStart, or
  // SelectLastName holds with exactly one item selected: then one blank and
  // the last selected name are appended and that word is selected. A name
  // that svn cannot be given (NameSvnCanRead) gets a box naming it and no
  // prompt: the answer is then false, else true.
  static bool PromptCommandLine(std::u16string_view Caption, std::u16string_view CommandText, std::int32_t SelStart,
                                std::int32_t SelLength, bool SelectLastName, TNameRule Rule);

 private:
  TSVNObserver* FObserver;
};

}  // namespace qp
