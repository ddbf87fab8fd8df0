// Equality and hash codes of the XML map values.

#include "spreadsheet/values/xml_map.h"

#include "spreadsheet/core/hash_coder.h"

namespace dedodiv {

int32_t TXmlMapSchema::GetHashCode() const {
  using HashCoder::Hash;
  return HashCoder::GetHash({Hash(Id), Hash(SchemaRef), Hash(Namespace), Hash(Language), Hash(Xml)});
}

int32_t TXmlMapDataBinding::GetHashCode() const {
  using HashCoder::Hash;
  return HashCoder::GetHash({Hash(DataBindingName), Hash(FileBinding), Hash(ConnectionID), Hash(FileBindingName),
                             int32_t(DataBindingLoadMode), Hash(Xml)});
}

int32_t TXmlMapMap::GetHashCode() const {
  using HashCoder::Hash;
  return HashCoder::GetHash({Hash(ID), Hash(Name), Hash(RootElement), Hash(SchemaID),
                             Hash(ShowImportExportValidationErrors), Hash(AutoFit), Hash(Append),
                             Hash(PreserveSortAFLayout), Hash(PreserveFormat), DataBinding.GetHashCode()});
}

bool TXmlMap::Equals(const TXmlMap& other) const {
  if (FSelectionNamespaces != other.FSelectionNamespaces || FSchema.size() != other.FSchema.size() ||
      FMap.size() != other.FMap.size())
    return false;
  for (size_t i = 0; i < FSchema.size(); ++i)
    if (!(*FSchema[i] == *other.FSchema[i])) return false;
  for (size_t i = 0; i < FMap.size(); ++i)
    if (!(*FMap[i] == *other.FMap[i])) return false;
  return true;
}

int32_t TXmlMap::GetHashCode() const {
  int32_t hash = HashCoder::Hash(FSelectionNamespaces);
  for (const auto& s : FSchema) hash = HashCoder::GetHash(hash, s->GetHashCode());
  for (const auto& m : FMap) hash = HashCoder::GetHash(hash, m->GetHashCode());
  return hash;
}

}  // namespace dedodiv
