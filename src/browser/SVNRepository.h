// SVNRepository.h - one directory of a remote repository, named by its URL,
// as a host pane shows it.
//
// Construction probes whether the parent URL lists ("svn ls ") and loads the
// directory's listing in the client's XML form ("svn ls --xml "), the probe
// running beside the listing where it can go without asking. The host
// reads the entries in place by address; an address stays valid until a
// Refresh has replaced the array and notified the observers.
#pragma once

#include <memory>
#include <vector>

#include "conversation/SvnLogin.h"
#include "frame/FileArray.h"
#include "frame/InterfacedObject.h"
#include "frame/Paths.h"
#include "runner/BackgroundRun.h"

namespace qp {

class TSVNRepository final : public TInterfacedObject<IRepository> {
 public:
  // Runs the two svn commands before it returns. The new object has no
  // references; its creator takes the first.
  explicit TSVNRepository(const TPath& Path);

  void QP_STDCALL AddObserver(IObserver* Observer) override;
  void QP_STDCALL RemoveObserver(IObserver* Observer) override;
  bool QP_STDCALL HasObservers() override;
  void QP_STDCALL GetPath(TPath* Result) override;
  TFileItem* QP_STDCALL GetItem(std::int32_t Index) override;
  std::int32_t QP_STDCALL GetCount() override;
  bool QP_STDCALL IsListed() override;
  void QP_STDCALL GetPathText(BSTR* Result) override;
  std::uint8_t QP_STDCALL GetCapabilities() override;
  void QP_STDCALL Refresh() override;
  void QP_STDCALL NoOp1(std::intptr_t, std::intptr_t) override;
  void QP_STDCALL NoOp2(std::intptr_t, std::intptr_t) override;
  void QP_STDCALL NoOp3(std::intptr_t, std::intptr_t) override;
  void QP_STDCALL GetParentPath(TPath* Result) override;
  std::int32_t QP_STDCALL ReturnsZero(std::intptr_t, std::intptr_t) override;
  void QP_STDCALL GetChildPath(const TFileItem* Item, TPath* Result) override;
  void QP_STDCALL GetTypeText(std::intptr_t Value, BSTR* Result) override;
  void QP_STDCALL ReadContent(const TFileItem* Item, AnsiRef* Result) override;
  void QP_STDCALL CopyFileTo(const TFileItem* Item, BSTR Folder) override;

  // Calls Update on every observer; observers may attach and detach
  // observers, themselves included, while they are called.
  void NotifyObservers();
  // Runs the listing; FListed := a clean success whose output reads as one
  // whole listing of a folder, and only then FItems is rebuilt. Raises
  // std::bad_alloc when memory runs out during the parse (FItems then stays
  // as it was). Answers whether the run was refused for want of what only a
  // question to the user gives (a login; over http and https, a certificate
  // answer), which a run that may not ask leaves unasked.
  bool LoadListing(TLoginAsk Ask = TLoginAsk::Always);

 private:
  ~TSVNRepository() override = default;
  // Sets FParentListable, and FParentSettled when the answer stands: the
  // parent listed, or the server firmly said it does not.
  void ProbeParent();
  // The first listing, the parent probe running beside it (see the .cpp).
  void ListBesideProbe();
  // The probe as a background run that never asks, started before the
  // listing: null when the answer is known already or no such run can go.
  std::unique_ptr<TBackgroundRun> StartParentProbe();
  // Waits for that probe and takes in how it ended; one refused for want of
  // a login that the probe would ask for is made again (ProbeParent), and so
  // is a probe that did not go. False when the user cancelled the wait.
  bool TakeParentProbe(std::unique_ptr<TBackgroundRun> Probe);
  // Whether the parent's answer is known without a run (FParentListable and
  // FParentSettled then set from what recent runs learnt).
  bool ParentKnown();
  // Notes how a probe of the parent ended: it listed (Clean), or the server
  // firmly said it does not (Firm).
  void SettleParent(bool Clean, bool Firm);
  // Asks where the URL leads and takes the place svn reaches as the path.
  void MoveToReachedUrl();

  TOwnedPath FPath;
  TFileArray FItems;
  std::vector<TRef<IObserver>> FObservers;
  bool FListed = false;
  bool FParentListable = false;
  bool FParentSettled = false;
};

}  // namespace qp
