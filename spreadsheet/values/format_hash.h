#pragma once
// The hash names the XF record still calls its hash code by: HashCoder's
// array fold and value hashes, nothing of their own.

#include <cstdint>
#include <initializer_list>

#include "spreadsheet/core/hash_coder.h"

namespace dedodiv::format_hash {

using HashCoder::Hash;

inline int32_t GetHashArray(std::initializer_list<int32_t> values) { return HashCoder::GetHash(values); }

}  // namespace dedodiv::format_hash
