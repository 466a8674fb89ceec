#include "desktop/paradox/ParadoxTypes.h"

namespace selvane::paradox {

char FieldKindLetter(FieldKind kind) {
  switch (kind) {
    case FieldKind::Alpha:
      return 'A';
    case FieldKind::Date:
      return 'D';
    case FieldKind::Short:
      return 'S';
    case FieldKind::Long:
      return 'I';
    case FieldKind::Currency:
      return '$';
    case FieldKind::Number:
      return 'N';
    case FieldKind::Logical:
      return 'L';
    case FieldKind::Memo:
      return 'M';
    case FieldKind::Blob:
      return 'B';
    case FieldKind::FmtMemo:
      return 'F';
    case FieldKind::Ole:
      return 'O';
    case FieldKind::Graphic:
      return 'G';
    case FieldKind::Time:
      return 'T';
    case FieldKind::Timestamp:
      return '@';
    case FieldKind::AutoInc:
      return '+';
    case FieldKind::BCD:
      return '#';
    case FieldKind::Bytes:
      return 'Y';
  }
  return '?';
}

bool IsKnownFieldKind(std::uint8_t code) {
  switch (code) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x09:
    case 0x0C:
    case 0x0D:
    case 0x0E:
    case 0x0F:
    case 0x10:
    case 0x14:
    case 0x15:
    case 0x16:
    case 0x17:
    case 0x18:
      return true;
    default:
      return false;
  }
}

bool HasDeclaredSize(FieldKind kind) {
  switch (kind) {
    case FieldKind::Alpha:
    case FieldKind::Bytes:
    case FieldKind::Memo:
    case FieldKind::Blob:
    case FieldKind::FmtMemo:
    case FieldKind::Ole:
    case FieldKind::Graphic:
    case FieldKind::BCD:
      return true;
    default:
      return false;
  }
}

bool IsBlobKind(FieldKind kind) {
  switch (kind) {
    case FieldKind::Memo:
    case FieldKind::Blob:
    case FieldKind::FmtMemo:
    case FieldKind::Ole:
    case FieldKind::Graphic:
      return true;
    default:
      return false;
  }
}

TFieldType ToFieldType(FieldKind kind) {
  switch (kind) {
    case FieldKind::Alpha:
      return ftString;
    case FieldKind::Date:
      return ftDate;
    case FieldKind::Short:
      return ftSmallint;
    case FieldKind::Long:
      return ftInteger;
    case FieldKind::Currency:
      return ftCurrency;
    case FieldKind::Number:
      return ftFloat;
    case FieldKind::Logical:
      return ftBoolean;
    case FieldKind::Memo:
      return ftMemo;
    case FieldKind::Blob:
      return ftBlob;
    case FieldKind::FmtMemo:
      return ftFmtMemo;
    case FieldKind::Ole:
      return ftParadoxOle;
    case FieldKind::Graphic:
      return ftGraphic;
    case FieldKind::Time:
      return ftTime;
    case FieldKind::Timestamp:
      return ftDateTime;
    case FieldKind::AutoInc:
      return ftAutoInc;
    case FieldKind::BCD:
      return ftBCD;
    case FieldKind::Bytes:
      return ftBytes;
  }
  return ftUnknown;
}

FieldKind FromFieldType(TFieldType type) {
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
      return FieldKind::Alpha;
    case ftSmallint:
      return FieldKind::Short;
    case ftInteger:
    case ftWord:
      return FieldKind::Long;
    case ftBoolean:
      return FieldKind::Logical;
    case ftFloat:
    case ftLargeint:
      return FieldKind::Number;
    case ftCurrency:
      return FieldKind::Currency;
    case ftBCD:
      return FieldKind::BCD;
    case ftDate:
      return FieldKind::Date;
    case ftTime:
      return FieldKind::Time;
    case ftDateTime:
      return FieldKind::Timestamp;
    case ftBytes:
    case ftVarBytes:
      return FieldKind::Bytes;
    case ftAutoInc:
      return FieldKind::AutoInc;
    case ftBlob:
    case ftTypedBinary:
      return FieldKind::Blob;
    case ftMemo:
      return FieldKind::Memo;
    case ftGraphic:
      return FieldKind::Graphic;
    case ftFmtMemo:
      return FieldKind::FmtMemo;
    case ftParadoxOle:
    case ftDBaseOle:
      return FieldKind::Ole;
    default:
      break;
  }
  throw EDatabaseError(
      Format("Field type %s cannot be stored in a Paradox table", {FieldTypeName(type)}));
}

int FieldDef::StoredSize() const {
  switch (kind) {
    case FieldKind::Date:
    case FieldKind::Long:
    case FieldKind::Time:
    case FieldKind::AutoInc:
      return 4;
    case FieldKind::Short:
      return 2;
    case FieldKind::Currency:
    case FieldKind::Number:
    case FieldKind::Timestamp:
      return 8;
    case FieldKind::Logical:
      return 1;
    case FieldKind::BCD:
      return 17;
    case FieldKind::Memo:
    case FieldKind::Blob:
    case FieldKind::FmtMemo:
    case FieldKind::Ole:
    case FieldKind::Graphic:
      return size + 10;
    case FieldKind::Alpha:
    case FieldKind::Bytes:
      return size;
  }
  return size;
}

std::string TableInfo::VersionText() const {
  if (fileVersion <= 3) return "3.0";
  if (fileVersion == 4) return "3.5";
  if (fileVersion <= 9) return "4.x";
  if (fileVersion <= 11) return "5.x";
  return "7.x";
}

}  // namespace selvane::paradox
