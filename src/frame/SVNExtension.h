// SVNExtension.h - the module's one extension object, registered with the host
// at load. It holds no state.
#pragma once

#include "frame/InterfacedObject.h"

namespace qp {

class TSVNExtension final
    : public TInterfacedObject<IExtension, IRepositoryFactory, IExtensionInit, IExtensionInfo> {
 public:
  // IExtension
  void QP_STDCALL Reserved1(std::intptr_t, std::intptr_t) override {}
  void QP_STDCALL Reserved2(std::intptr_t, std::intptr_t) override {}
  // IRepositoryFactory
  void QP_STDCALL CreateRepository(const TPath* Path, IRepository** Repository) override;
  // IExtensionInit
  void QP_STDCALL Initialize(IInterface* Services) override;
  void QP_STDCALL Reserved(std::intptr_t, std::intptr_t) override {}
  // IExtensionInfo
  void QP_STDCALL GetName(BSTR* Name) override;
  void QP_STDCALL About() override;
};

constexpr char16_t kDisplayName[] = u"Quillpost";
constexpr char16_t kAboutText[] = u"このブリッジはsvn.exeを間接的に呼んでいます.";

}  // namespace qp
