#pragma once
// A workbook's XML maps as the XML-maps part holds them: the selection
// namespaces, the schemas (each with its schema document as text) and the
// maps with their data bindings. Carried from load to save; the library does
// not apply them to cells.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dedodiv {

using UString = std::u16string;

class TXmlMapSchema {
 public:
  UString Id;
  UString SchemaRef;
  UString Namespace;
  UString Language;
  UString Xml;  // the schema document
  std::unique_ptr<TXmlMapSchema> Clone() const { return std::make_unique<TXmlMapSchema>(*this); }
  friend bool operator==(const TXmlMapSchema&, const TXmlMapSchema&) = default;
  int32_t GetHashCode() const;
};

enum class TDataBindingLoadMode : int32_t { None = 0, Normal = 1, DelayLoad = 2, Asynchronous = 3, ObjectModel = 4 };

class TXmlMapDataBinding {
 public:
  UString DataBindingName;
  bool FileBinding = false;
  int64_t ConnectionID = 0;
  UString FileBindingName;
  TDataBindingLoadMode DataBindingLoadMode = TDataBindingLoadMode::None;
  UString Xml;
  // A copy of the source, or the empty values for none.
  void Assign(const TXmlMapDataBinding* source) { *this = source != nullptr ? *source : TXmlMapDataBinding(); }
  friend bool operator==(const TXmlMapDataBinding&, const TXmlMapDataBinding&) = default;
  int32_t GetHashCode() const;
};

class TXmlMapMap {
 public:
  int64_t ID = 0;
  UString Name;
  UString RootElement;
  UString SchemaID;
  bool ShowImportExportValidationErrors = false;
  bool AutoFit = false;
  bool Append = false;
  bool PreserveSortAFLayout = false;
  bool PreserveFormat = false;
  // Every map has one, made with it.
  TXmlMapDataBinding DataBinding;
  std::unique_ptr<TXmlMapMap> Clone() const { return std::make_unique<TXmlMapMap>(*this); }
  friend bool operator==(const TXmlMapMap&, const TXmlMapMap&) = default;
  int32_t GetHashCode() const;
};

class TXmlMap {
 public:
  TXmlMapSchema& AddSchema() { return *FSchema.emplace_back(std::make_unique<TXmlMapSchema>()); }
  TXmlMapMap& AddMap() { return *FMap.emplace_back(std::make_unique<TXmlMapMap>()); }
  const TXmlMapSchema& GetSchema(int32_t index) const { return *FSchema.at(static_cast<size_t>(index)); }
  const TXmlMapMap& GetMap(int32_t index) const { return *FMap.at(static_cast<size_t>(index)); }
  int32_t Get_SchemaCount() const { return static_cast<int32_t>(FSchema.size()); }
  int32_t Get_MapCount() const { return static_cast<int32_t>(FMap.size()); }
  void ClearSchemas() { FSchema.clear(); }
  void ClearMap() { FMap.clear(); }
  const UString& Get_SelectionNamespaces() const { return FSelectionNamespaces; }
  void Set_SelectionNamespaces(const UString& value) { FSelectionNamespaces = value; }
  // No selection namespaces, no schemas and no maps.
  bool Get_IsEmpty() const { return FSelectionNamespaces.empty() && FSchema.empty() && FMap.empty(); }
  std::unique_ptr<TXmlMap> Clone() const {
    auto copy = std::make_unique<TXmlMap>();
    copy->Assign(this);
    return copy;
  }
  // The same selection namespaces, and equal schemas and maps in order.
  bool Equals(const TXmlMap& other) const;
  int32_t GetHashCode() const;
  // Copies of the source's entries in place of this map's; none clears all.
  void Assign(const TXmlMap* source) {
    if (source == this) return;
    FSchema.clear();
    FMap.clear();
    if (source == nullptr) {
      FSelectionNamespaces.clear();
      return;
    }
    FSelectionNamespaces = source->FSelectionNamespaces;
    for (const auto& s : source->FSchema)
      if (s) FSchema.push_back(s->Clone());
    for (const auto& m : source->FMap)
      if (m) FMap.push_back(m->Clone());
  }

 private:
  UString FSelectionNamespaces;
  std::vector<std::unique_ptr<TXmlMapSchema>> FSchema;
  std::vector<std::unique_ptr<TXmlMapMap>> FMap;
};

}  // namespace dedodiv
