#pragma once
// The macro project of a binary workbook in the form a macro-enabled
// package carries it.

#include <cstdint>
#include <memory>
#include <vector>

namespace dedodiv {

class TPartsAndRelationships;

// The "_VBA_PROJECT_CUR" storage of the compound file as the project part
// of a macro-enabled package (a compound file of its own); none when the
// file has no project.
std::unique_ptr<TPartsAndRelationships> XlsMacroProject(const std::vector<uint8_t>& compoundFile);

}  // namespace dedodiv
