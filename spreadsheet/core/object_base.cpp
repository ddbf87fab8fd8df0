#include "spreadsheet/core/object_base.h"

namespace dedodiv {

namespace {

// Identity hash: the address folded into 32 bits.
int32_t AddressHash(const void* p) {
  const auto v = reinterpret_cast<uintptr_t>(p);
  return static_cast<int32_t>(static_cast<uint32_t>(v ^ (static_cast<uint64_t>(v) >> 32)));
}

}  // namespace

int32_t TDedoDivObject::GetHashCode() const { return AddressHash(this); }

int32_t TRefCountObject::GetHashCode() const { return AddressHash(this); }

bool TDedoDivObject::EqualsObj(const TDedoDivObject* a, const TDedoDivObject* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->Equals(b);
}

}  // namespace dedodiv
