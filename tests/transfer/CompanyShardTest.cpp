// Which companies a share of a company run takes.

#include "transfer/company/CompanyShard.h"

#include <gtest/gtest.h>

#include <string>

namespace selvane {
namespace {

TEST(CompanyShard, EveryShareTakesEveryNthCompanyAndTheSharesTogetherTakeEachOnce) {
  struct Case {
    TCompanyShard shard;
    std::string taken;  // positions 1..9, 'x' where taken
  } cases[] = {
      {{1, 1}, "xxxxxxxxx"}, {{1, 2}, "x.x.x.x.x"}, {{2, 2}, ".x.x.x.x."},
      {{1, 4}, "x...x...x"}, {{4, 4}, "...x...x."}, {{3, 10}, "..x......"},
  };
  for (const Case& c : cases) {
    std::string taken;
    for (int position = 1; position <= 9; ++position) taken += c.shard.Takes(position) ? 'x' : '.';
    EXPECT_EQ(taken, c.taken) << c.shard.Index << "/" << c.shard.Count;
  }
  EXPECT_FALSE((TCompanyShard{1, 1}.Takes(0)));

  for (int count = 1; count <= 5; ++count)
    for (int position = 1; position <= 12; ++position) {
      int takers = 0;
      for (int index = 1; index <= count; ++index)
        takers += TCompanyShard{index, count}.Takes(position) ? 1 : 0;
      EXPECT_EQ(takers, 1) << "position " << position << " of " << count << " shares";
    }
}

}  // namespace
}  // namespace selvane
