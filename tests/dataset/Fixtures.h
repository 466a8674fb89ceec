#pragma once

#include <memory>
#include <string>

#include "core/DateTime.h"
#include "dataset/MemDataSet.h"

namespace selvane::testing {

// ID (unique), NAME string(10), AMOUNT float, BORN date, NOTE memo, DATA blob.
inline std::unique_ptr<MemDataSet> PeopleTable(int rows) {
  auto table = std::make_unique<MemDataSet>(std::vector<MemColumn>{
      {"ID", ftInteger},
      {"NAME", ftString, 10},
      {"AMOUNT", ftFloat},
      {"BORN", ftDate},
      {"NOTE", ftMemo},
      {"DATA", ftBlob},
  });
  table->SetUniqueColumn(0);
  for (int i = 1; i <= rows; ++i)
    table->AddRow({Variant::FromInteger(i), Variant::FromString("name" + std::to_string(i)),
                   Variant::FromFloat(i * 1.5), Variant::FromDateTime(EncodeDate(2000, 1, i)),
                   Variant::FromString("note" + std::to_string(i)), Variant::Null()});
  return table;
}

}  // namespace selvane::testing
