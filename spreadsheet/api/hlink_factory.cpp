// The hyperlink service over the workbook's hyperlink records.

#include "spreadsheet/api/hlink_factory.h"

#include <memory>

#include "spreadsheet/model/hyperlinks.h"
#include "spreadsheet/records/encryption_engines.h"
#include "spreadsheet/values/hyperlink.h"

namespace dedodiv {

THyperLink THLinkFactoryImpl::GetHyperlinkProperties(const TBytes& data, const UString& text) {
  return THLinkRecord::CreateFromBiff8(data)->GetProperties(text);
}

TBytes THLinkFactoryImpl::GetHyperlinkStream(const THyperLink& link) {
  return THLinkRecord::CreateNew(TXlsCellRange::Create(0, 0, 0, 0), link)->GetHLinkStream();
}

uint16_t THLinkFactoryImpl::CalcHash(const UString& password) { return TXorEncryption::CalcHash(password); }

void InitDedoDivHLink() { THLinkFactory::AssignFactory(std::make_unique<THLinkFactoryImpl>()); }

void ShutdownDedoDivHLink() { THLinkFactory::ReleaseFactory(); }

}  // namespace dedodiv
