// SvnCertificate.h - a server certificate that svn could not verify: the
// question put to the user, and the certificates accepted for this session.
//
// An answer for this session holds for that certificate, until the module
// unloads: svn stores it in a configuration folder of the module's own and
// compares it on every run, so another certificate on that server is asked
// about again. Permanent acceptance is svn's own business (it stores the
// certificate in the user's own configuration); the caller runs svn for it.
#pragma once

#include <string>
#include <string_view>

#include "conversation/SvnPlace.h"
#include "conversation/SvnQuestions.h"

namespace qp {

enum class TCertificateAnswer { Permanent, Session, Reject };

// Shows the certificate in a question box (Yes: accept permanently, No: for
// this session, Cancel: reject). A box that cannot be shown rejects.
TCertificateAnswer AskAboutCertificate(const TCertificateQuestion& Question);

// The box's text, for the question above.
std::u16string CertificateQuestionText(const TCertificateQuestion& Question);

// Accepts the certificate's failures for its server until the module
// unloads: where PinForSession finds no session folder that svn can be
// named (NoFolder), a certificate failing in the same way passes too.
void TrustForSession(const TCertificateQuestion& Question);

// Pins the certificate of Question, which a run to Url showed: stored with
// svn's own "accept permanently" answer in a configuration folder of the
// module's own (made at first need with the user's "config" and "servers"
// copied in, removed when the module unloads), so that svn itself compares
// the certificate on every later run to its server and asks again when it
// changes. NoFolder when no such folder could be made (or named to svn):
// the certificate can only be trusted by its failures then. Refused when
// svn failed or showed another certificate than Question's: nothing is
// trusted, since the user never saw the one the server shows now.
enum class TPinResult { Pinned, NoFolder, Refused };
TPinResult PinForSession(const TCertificateQuestion& Question, std::u16string_view Url);

// The certificate of Server ("scheme://host:port") is pinned for the session.
bool TrustIsPinned(std::u16string_view Server);

// For a run to Server ("scheme://host:port"): " --config-dir FOLDER" when
// its certificate is pinned for the session; else " --non-interactive
// --trust-server-cert-failures=NAMES" when the user accepted its failures for
// this session; else empty. A run that a redirect takes to a second server
// names the failures accepted for either (svn takes the option once).
std::u16string TrustArguments(std::u16string_view Server, std::u16string_view SecondServer = {});
inline std::u16string TrustArguments(const TSvnPlace& Place) { return TrustArguments(Place.Server()); }

// Forgets every certificate accepted for the session (module unload).
void ForgetTrustedCertificates();

}  // namespace qp
