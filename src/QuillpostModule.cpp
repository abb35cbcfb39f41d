#include "QuillpostModule.h"

#include "browser/ListAhead.h"
#include "browser/ListableUrls.h"
#include "browser/ListingCache.h"
#include "conversation/ReachedUrl.h"
#include "commands/NumberFormat.h"
#include "frame/Boundary.h"
#include "frame/CommandTexts.h"
#include "frame/HostServices.h"
#include "frame/Paths.h"
#include "frame/SVNExtension.h"
#include "frame/VantelShareMem.h"
#include "runner/SecretBytes.h"
#include "conversation/SvnCertificate.h"
#include "conversation/SvnLogin.h"
#include "conversation/SvnVersion.h"

namespace qp {

namespace {

void RegisterWithHost() {
  // Held for the call only: when the host keeps the extension its reference
  // owns it; when registration fails the extension goes with this one.
  TRef<IExtension> Extension(new TSVNExtension());
  TRef<IInterface> Application = HostApplication();
  TRef<IExtensionHost> Host = Convert<IExtensionHost>(Application.Get());
  Host->RegisterExtension(Extension.Get());
}

}  // namespace

void ModuleLoad() {
  if (!BindHostHeap()) return;
  PrepareCommandTexts();
  PrepareNumberFormat();
  if (HostInterfaceVersion() != kSupportedInterfaceVersion) return;
  Guarded([] { RegisterWithHost(); });
}

void ModuleUnload() {
  EndListingAhead();  // no background child outlives the module, nor its files
  ForgetKeptListings();
  ForgetLogins();  // the held passwords are wiped before the module's memory goes
  ReleaseCommandTexts();
  ReleasePath(EmptyPath);
  ForgetListableUrls();
  ForgetReachedUrls();
  ForgetTrustedCertificates();  // what the user accepted for this session ends with it
  ForgetSvnVersion();
}

void ModuleEndsWithProcess() { WipeEverySecret(); }

}  // namespace qp

#if QP_WINDOWS
#include "Windows/ModuleEntry.inc"
#else
#include "Unix/ModuleEntry.inc"
#endif
