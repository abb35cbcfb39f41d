/*
 * Turns a failure cause and svn's raw output into the text of a failure box. FailureSentence picks
 * the fixed sentence, taking the one for a missing svn from the included system file. FailureText
 * puts svn's lines below it, decoded by ChildTextToWide and with their line ends made uniform.
 */
#include "frame/FailureTexts.h"

#include "frame/CodePage.h"
#include "frame/Platform.h"

namespace qp {
// Where svn is looked for differs by system, so each system's file below
// gives the sentence for a missing svn.
static std::u16string_view SvnMissingSentence();
}  // namespace qp

#if QP_WINDOWS
#include "frame/Windows/FailureTexts.inc"
#else
#include "frame/Unix/FailureTexts.inc"
#endif

namespace qp {

// Returns a view of a literal for the causes spelled out here, so nothing needs freeing. With no
// default label, a compiler that checks enum switches can report a newly added cause that has no
// case.
std::u16string_view FailureSentence(TFailureCause Cause) {
  switch (Cause) {
    case TFailureCause::SvnMissing:
      return SvnMissingSentence();
    case TFailureCause::CannotStart:
      return u"svn は見つかりましたが、起動できませんでした。システムが伝えた理由を下に示します。"
             u"セキュリティ ソフトやポリシーが実行を止めていないか、作業コピーのフォルダーに入れるかを"
             u"確かめてください。";
    case TFailureCause::SvnTooOld:
      return u"この svn は古すぎます。ログインには Subversion 1.10 以降の svn が必要です。"
             u"新しい Subversion のコマンドライン クライアントをインストールしてください。";
    case TFailureCause::CannotConnect:
      return u"サーバーに接続できませんでした。サーバーが動いているか、URL のホスト名とポート、"
             u"ネットワークの接続を確かめてから、もう一度お試しください。";
    case TFailureCause::TunnelFailed:
      return u"ssh でサーバーに接続またはログインできませんでした。ここでは ssh がパスワード、パスフレーズ、"
             u"ホスト鍵の確認を尋ねることができません。鍵をエージェント (Windows では Pageant) に読み込むか、"
             u"ホストを known_hosts に加えるか、端末で一度 svn ls URL を実行してから、もう一度お試しください。";
    case TFailureCause::LoginFailed:
      return u"ログインできませんでした。ユーザー名とパスワードが受け付けられなかったか、"
             u"ログインが取り消されました。";
    case TFailureCause::NoSuchPath:
      return u"リポジトリにこのパスがありません。移動されたか削除された可能性があります。"
             u"親フォルダーを最新の状態に更新してください。";
    case TFailureCause::AccessDenied:
      return u"このパスを読む権限がありません。アクセス権をサーバーの管理者に確かめてください。";
    case TFailureCause::Certificate:
      return u"サーバーの証明書が受け入れられなかったため、接続できませんでした。";
    case TFailureCause::CannotWrite:
      return u"ファイルをフォルダーに書き込めませんでした。フォルダーがあること、書き込めること、"
             u"空き容量が足りることを確かめてください。";
    case TFailureCause::NotAFolder:
      return u"この URL はフォルダーではなく、ファイルを指しています。ファイルを含むフォルダーを開いてください。";
    case TFailureCause::BadName:
      return u"ファイルの名前が原因で、このフォルダーに保存できません。ファイル名に使えない文字"
             u"（「\\」や「/」など）を含んでいるか、「..」のように特別な意味を持つ名前か、長すぎる名前です。"
             u"リポジトリ側で名前を変えてからコピーしてください。";
    case TFailureCause::TooLarge:
      return u"このフォルダーには項目が多すぎるため、表示できません（表示できるのは 20 万項目までです）。"
             u"中のフォルダーを URL で直接開くか、svn ls で一覧してください。";
    // Unknown, like a value outside the enum, ends at the general sentence below the switch.
    case TFailureCause::Unknown:
      break;
  }
  return u"svn の実行に失敗しました。";
}

std::u16string FailureText(TFailureCause Cause, std::string_view Details) {
  std::u16string Text(FailureSentence(Cause));
  if (Details.empty()) return Text;
  Text += u"\r\n\r\n";
  // Whatever line ends the details carry, the box gets CR LF.
  for (char16_t C : ChildTextToWide(Details)) {
    // Each CR is dropped and each LF gets a new one, so "a\r\nb\nc" becomes "a\r\nb\r\nc" with no
    // CR doubled.
    if (C == u'\r') continue;
    if (C == u'\n') Text += u'\r';
    Text += C;
  }
  while (!Text.empty() && (Text.back() == u'\n' || Text.back() == u'\r')) Text.pop_back();
  // Trailing line ends are gone by now. Details of nothing but line ends also lose the blank line
  // added above, leaving the sentence alone.
  return Text;
}

}  // namespace qp
