#include "ParadoxPxlib.h"

// pxlib's header has no C++ guard of its own.
extern "C" {
#include <paradox.h>
}

#include <cmath>
#include <memory>

#include "core/DateTime.h"
#include "desktop/paradox/FieldCodec.h"

namespace selvane::paradox::testing {
namespace {

struct DocCloser {
  void operator()(pxdoc_t* d) const {
    PX_close(d);
    PX_delete(d);
  }
};

void IgnoreErrors(pxdoc_t*, int, const char*, void*) {}

std::string TakeString(pxdoc_t* d, char* s) {
  std::string out(s);
  d->free(d, s);
  return out;
}

// pxlib prints the digits of a BCD field as they are, garbage nibbles included; keep the
// digits up to the first one that is not a digit, as the reader does.
std::string NormalizeBcd(const std::string& text) {
  std::string kept;
  bool point = false;
  for (char c : text) {
    if (c == '-' && kept.empty()) {
      kept += c;
    } else if (c == '.' && !point) {
      point = true;
      kept += c;
    } else if (c >= '0' && c <= '9') {
      kept += c;
    } else {
      break;
    }
  }
  if (point && kept.back() == '.') kept.pop_back();
  auto n = detail::NormalizeDecimalText(kept);
  return n ? *n : text;
}

}  // namespace

std::optional<PxlibHeader> ReadPxlibHeader(const std::filesystem::path& file) {
  static const bool booted = (PX_boot(), true);
  (void)booted;
  std::unique_ptr<pxdoc_t, DocCloser> doc(
      PX_new3(IgnoreErrors, nullptr, nullptr, nullptr, nullptr));
  if (PX_open_file(doc.get(), file.string().c_str()) < 0) {
    PX_delete(doc.release());
    return std::nullopt;
  }
  const pxhead_t* head = doc->px_head;
  return PxlibHeader{head->px_filetype, head->px_primarykeyfields, head->px_indexfieldnumber,
                     head->px_autoinc};
}

PxlibTable ReadWithPxlib(const std::filesystem::path& dbFile) {
  PxlibTable out;
  static const bool booted = (PX_boot(), true);
  (void)booted;
  std::unique_ptr<pxdoc_t, DocCloser> doc(
      PX_new3(IgnoreErrors, nullptr, nullptr, nullptr, nullptr));
  pxdoc_t* d = doc.get();
  if (PX_open_file(d, dbFile.string().c_str()) < 0) {
    PX_delete(doc.release());
    return out;
  }
  out.opened = true;
  PX_set_targetencoding(d, "UTF-8");
  out.recordCount = PX_get_num_records(d);
  const int nf = PX_get_num_fields(d);
  pxfield_t* fields = PX_get_fields(d);
  for (int i = 0; i < nf; ++i) out.types.push_back(static_cast<unsigned char>(fields[i].px_ftype));
  std::vector<char> buf(static_cast<std::size_t>(PX_get_recordsize(d)));
  for (int r = 0; r < out.recordCount; ++r) {
    std::vector<Variant> row;
    if (!PX_get_record(d, r, buf.data())) {
      out.records.push_back(row);
      continue;
    }
    int off = 0;
    for (int i = 0; i < nf; ++i) {
      char* p = buf.data() + off;
      const int len = fields[i].px_flen;
      off += len;
      long l;
      double v;
      short s;
      char c;
      char* text;
      Variant value;
      // A field of zero bytes is blank whatever its type; pxlib decodes some of them (longs,
      // dates, times) as the lowest value instead.
      bool blank = true;
      for (int k = 0; k < len && blank; ++k) blank = p[k] == 0;
      if (blank) {
        row.push_back(value);
        continue;
      }
      switch (fields[i].px_ftype) {
        case pxfAlpha:
          if (PX_get_data_alpha(d, p, len, &text) > 0)
            value = Variant::FromString(TakeString(d, text));
          break;
        case pxfShort:
          if (PX_get_data_short(d, p, len, &s) > 0) value = Variant::FromInteger(s);
          break;
        case pxfLong:
        case pxfAutoInc:
          if (PX_get_data_long(d, p, len, &l) > 0) value = Variant::FromInteger(l);
          break;
        case pxfDate:
          if (PX_get_data_long(d, p, len, &l) > 0)
            value = Variant::FromDateTime(static_cast<double>(l - detail::kDateDelta));
          break;
        case pxfTime:
          if (PX_get_data_long(d, p, len, &l) > 0)
            value = Variant::FromDateTime(static_cast<double>(l) / detail::kMsPerDay);
          break;
        case pxfNumber:
        case pxfCurrency:
          if (PX_get_data_double(d, p, len, &v) > 0) value = Variant::FromFloat(v);
          break;
        case pxfTimestamp:
          if (PX_get_data_double(d, p, len, &v) > 0) {
            const double days = std::floor(v / detail::kMsPerDay);
            value = Variant::FromDateTime(
                CombineDateTime(days - static_cast<double>(detail::kDateDelta),
                                (v - days * detail::kMsPerDay) / detail::kMsPerDay));
          }
          break;
        case pxfLogical:
          if (PX_get_data_byte(d, p, len, &c) > 0) value = Variant::FromBoolean(c != 0);
          break;
        case pxfBCD:
          if (PX_get_data_bcd(d, reinterpret_cast<unsigned char*>(p), fields[i].px_fdc, &text) > 0)
            value = Variant::FromString(NormalizeBcd(TakeString(d, text)));
          break;
        case pxfBytes:
          if (PX_get_data_bytes(d, p, len, &text) > 0) {
            value = Variant::FromBytes(Bytes(text, text + len));
            d->free(d, text);
          }
          break;
        default:
          break;  // blobs
      }
      row.push_back(value);
    }
    out.records.push_back(std::move(row));
  }
  return out;
}

}  // namespace selvane::paradox::testing
