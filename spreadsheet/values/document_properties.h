#pragma once
// The custom document property record: one property of a workbook's custom
// property set, with its name, the property set and id it is stored under,
// an optional link to a cell, its type and its value as text.

#include <cstdint>
#include <string>
#include <utility>

namespace dedodiv {

using UString = std::u16string;

// The standard document properties. Below 65535 an id is the property's id
// in the summary property set; from 65536 on it is its id in the document
// summary property set plus 65535.
enum class TPropertyId : int32_t {
  None = 0, CoreCodePage = 1, Title = 2, Subject = 3, Author = 4, Keywords = 5, Comments = 6, Template = 7,
  LastSavedBy = 8, RevisionNumber = 9, TotalEditingTime = 10, LastPrinted = 11, CreateTimeDate = 12,
  LastSavedTimeDate = 13, NumberOfPages = 14, NumberOfWords = 15, NumberOfCharacters = 16, Thumbnail = 17,
  NameOfCreatingApplication = 18, Security = 19,
  ExtendedCodePage = 65536, Category = 65537, PresentationTarget = 65538, Bytes = 65539, Lines = 65540,
  Paragraphs = 65541, Slides = 65542, Notes = 65543, HiddenSlides = 65544, MMClips = 65545, ScaleCrop = 65546,
  HeadingPairs = 65547, TitlesofParts = 65548, Manager = 65549, Company = 65550, LinksUpToDate = 65551,
  CharacterCountWithSpaces = 65552, SharedDoc = 65554, LinksBase = 65555, Hyperlinks = 65556,
  HyperlinksChanged = 65557, AppVersion = 65558, DigitalSignature = 65559, ContentType = 65561, Status = 65562,
  Language = 65563, Version = 65564
};

enum class TDocumentCustomPropertyType : int32_t {
  String = 0, Double = 1, Long = 2, Boolean = 3, DateTime = 4, Blob = 5, Unknown = 6
};

struct TDocumentCustomProperty {
  UString Name;
  UString FmtId;
  int32_t PId = 0;
  UString LinkTarget;
  // The local name of the value element of a type the library does not
  // know; empty otherwise.
  UString PropTypeStr;
  TDocumentCustomPropertyType PropType = TDocumentCustomPropertyType::Unknown;
  UString Value;

  static TDocumentCustomProperty Create(UString aName, UString aFmtId, int32_t aPId, UString aLinkTarget,
                                        TDocumentCustomPropertyType aPropType, UString aValue,
                                        UString aPropTypeStr = UString()) {
    return TDocumentCustomProperty{std::move(aName), std::move(aFmtId), aPId,     std::move(aLinkTarget),
                                   std::move(aPropTypeStr), aPropType, std::move(aValue)};
  }
  static TDocumentCustomProperty Get_Empty() { return TDocumentCustomProperty{}; }
  bool IsEmpty() const { return Name.empty() && Value.empty() && PId == 0; }
  friend bool operator==(const TDocumentCustomProperty&, const TDocumentCustomProperty&) = default;
};

// A property id with the name a property set's dictionary gives it.
struct TOlePropertyName {
  int64_t Id = 0;
  UString Name;
  static TOlePropertyName Create(int64_t aId, UString aName) { return TOlePropertyName{aId, std::move(aName)}; }
  friend bool operator==(const TOlePropertyName&, const TOlePropertyName&) = default;
};

}  // namespace dedodiv
