#pragma once
// The one exception class of platform/: every failure of a machine service
// (an unknown code page, a converter or collator ICU cannot give). Callers in
// the library turn it into their own exception where they call platform/.

#include <stdexcept>

namespace platform {

class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace platform
