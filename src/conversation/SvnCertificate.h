// SvnCertificate.h - a server certificate that svn could not verify: the
// question put to the user, and the certificates accepted for this session.
//
// An answer for this session holds for that server and exactly the failures
// the user saw, until the module unloads: later runs to the server name them
// with --trust-server-cert-failures, so a certificate that fails in another
// way is refused again. Permanent acceptance is svn's own business (it stores
// the certificate); the caller runs svn for it.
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

// Accepts the certificate's failures for its server until the module unloads.
void TrustForSession(const TCertificateQuestion& Question);

// For a run to Server ("scheme://host:port"): " --non-interactive
// --trust-server-cert-failures=NAMES" when the user accepted its certificate
// for this session, else empty. A run that a redirect takes to a second
// server names the failures accepted for either (svn takes the option once).
std::u16string TrustArguments(std::u16string_view Server, std::u16string_view SecondServer = {});
inline std::u16string TrustArguments(const TSvnPlace& Place) { return TrustArguments(Place.Server()); }

// Forgets every certificate accepted for the session (module unload).
void ForgetTrustedCertificates();

}  // namespace qp
