// A dataset's filter text, parsed and evaluated over a row that gives each field a value of
// another kind (integers at the ends of their range, texts, dates, nulls).
#include <QDateTime>
#include <limits>

#include "fuzz/FuzzSupport.h"
#include "platform/data/FilterExpression.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

namespace {

QVariant FieldValue(int index) {
  switch (index % 8) {
    case 0: return qint64{5};
    case 1: return std::numeric_limits<qint64>::min();
    case 2: return std::numeric_limits<qint64>::max();
    case 3: return QStringLiteral("perales");
    case 4: return 2.5;
    case 5: return QVariant::fromValue(rtl::EncodeDate(2025, 12, 10));
    case 6: return true;
    default: return rtl::Null();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the options, the rest is the filter text.
  data::FilterExpression::Options options;
  options.caseInsensitive = (data[0] & 1) != 0;
  options.partialCompare = (data[0] & 2) != 0;
  const QString text = QString::fromUtf8(fuzz::Bytes(data + 1, size - 1));
  try {
    const auto expression = data::FilterExpression::Parse(text);
    (void)expression->Matches(FieldValue, options);
  } catch (const data::FilterSyntaxError&) {
  } catch (const rtl::Exception&) {
  }
  return 0;
}
