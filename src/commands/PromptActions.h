// PromptActions.h - the commands that open the host's command-line prompt
// with a prefilled svn line for the user to edit and run: the five of the
// seven, and update, revert, log and status after them.
#pragma once

#include "commands/SVNAction.h"

namespace qp {

// Holds the shared observer by plain pointer through the inherited constructor; GetEnabled asks
// that observer, so the command is offered only while it reports a working copy.
class TSVNCommitAction : public T0SVNAction {
 public:
  using T0SVNAction::T0SVNAction;

 protected:
  std::string_view Identifier() const override { return "SVNCommit"; }
  std::u16string_view Description() const override { return u"作業をコミットします"; }
  // Serves both as the command's caption and as the title of the prompt that Run opens.
  std::u16string_view Caption() const override { return u"コミット..."; }
  // The selection 15, 3 counts UTF-16 units of the command text, where the opening quote is unit
  // 14; changing that text means recounting. Names are appended behind it, so they don't shift the
  // selection.
  bool Run() override;
};

class TSVNDiffAction : public T0SVNAction {
 public:
  using T0SVNAction::T0SVNAction;

 protected:
  std::string_view Identifier() const override { return "SVNDiff"; }
  std::u16string_view Description() const override { return u"作業の差分を表示します"; }
  std::u16string_view Caption() const override { return u"差分..."; }
  bool Run() override;
};

class TSVNAddAction : public T0SVNAction {
 public:
  using T0SVNAction::T0SVNAction;

 protected:
  std::string_view Identifier() const override { return "SVNAdd"; }
  std::u16string_view Description() const override { return u"ファイルの追加を予約します"; }
  std::u16string_view Caption() const override { return u"追加..."; }
  // For a.txt the line is "svn add a.txt" plus a blank, with the caret at 14, ready for more
  // arguments.
  bool Run() override;
};

class TSVNMoveAction : public T0SVNAction {
 public:
  using T0SVNAction::T0SVNAction;

 protected:
  std::string_view Identifier() const override { return "SVNMove"; }
  std::u16string_view Description() const override { return u"移動やリネームを行います"; }
  std::u16string_view Caption() const override { return u"移動..."; }
  // With only a@b selected, the line reads "svn move a@b@ a@b" and the last word is selected. With
  // several items, or just a focused one, nothing is repeated and the caret goes to the end.
  bool Run() override;
};

class TSVNDeleteAction : public T0SVNAction {
 public:
  using T0SVNAction::T0SVNAction;

 protected:
  std::string_view Identifier() const override { return "SVNDelete"; }
  std::u16string_view Description() const override {
    return u"作業ファイルの削除とリポジトリからの削除予約を行います";
  }
  std::u16string_view Caption() const override { return u"削除..."; }
  // True means the prompt was opened, not that anything was deleted.
  bool Run() override;
};

class TSVNUpdateAction : public T0SVNAction {
 public:
  using T0SVNAction::T0SVNAction;

 protected:
  std::string_view Identifier() const override { return "SVNUpdate"; }
  std::u16string_view Description() const override { return u"作業コピーをリポジトリの最新の状態に更新します"; }
  std::u16string_view Caption() const override { return u"更新..."; }
  // In an empty pane no name is added, and svn update then works on the pane's folder itself.
  bool Run() override;
};

class TSVNRevertAction : public T0SVNAction {
 public:
  using T0SVNAction::T0SVNAction;

 protected:
  std::string_view Identifier() const override { return "SVNRevert"; }
  std::u16string_view Description() const override { return u"作業ファイルの変更を取り消して元に戻します"; }
  std::u16string_view Caption() const override { return u"元に戻す..."; }
  bool Run() override;
};

class TSVNLogAction : public T0SVNAction {
 public:
  using T0SVNAction::T0SVNAction;

 protected:
  std::string_view Identifier() const override { return "SVNLog"; }
  std::u16string_view Description() const override { return u"変更の履歴 (ログ) を表示します"; }
  std::u16string_view Caption() const override { return u"ログ..."; }
  bool Run() override;
};

class TSVNStatusAction : public T0SVNAction {
 public:
  using T0SVNAction::T0SVNAction;

 protected:
  std::string_view Identifier() const override { return "SVNStatus"; }
  std::u16string_view Description() const override { return u"作業ファイルの状態を表示します"; }
  std::u16string_view Caption() const override { return u"状態..."; }
  // A name such as -x is written as a path in the current folder, so svn doesn't take it for an
  // option.
  bool Run() override;
};

}  // namespace qp
