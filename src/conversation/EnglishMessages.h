// EnglishMessages.h - svn's messages in English for the runs whose text the
// module reads: certificate questions, where a URL leads, a realm's name.
//
// svn writes its questions and notices in the user's language, and the
// module reads them by svn's English words where their shape is not enough
// (a certificate's failures). Those runs alone go with the messages in
// English; every run whose words the user reads (a failure's box) keeps
// svn's language.
#pragma once

#include "runner/ChildEnvironment.h"

namespace qp {

// While one lives, the svn runs started speak English.
class TEnglishSvnMessages {
 public:
  TEnglishSvnMessages();
  TEnglishSvnMessages(const TEnglishSvnMessages&) = delete;
  TEnglishSvnMessages& operator=(const TEnglishSvnMessages&) = delete;

 private:
  TChildEnvironmentScope FScope;
};

}  // namespace qp
