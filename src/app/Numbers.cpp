#include "app/Numbers.h"

#include <QLocale>

namespace selvane {
namespace {

QLocale Slovenian(bool grouped) {
  QLocale locale(QLocale::Slovenian, QLocale::Slovenia);
  locale.setNumberOptions(grouped ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
  return locale;
}

}  // namespace

QString GroupedCount(std::int64_t value) {
  return Slovenian(true).toString(static_cast<qlonglong>(value));
}

QString PlainCount(std::int64_t value) {
  return Slovenian(false).toString(static_cast<qlonglong>(value));
}

}  // namespace selvane
