#include <gtest/gtest.h>

#include <QRadioButton>
#include <functional>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/Controls.h"

namespace selvane {
namespace {

TEST(TRadioGroup, ClickComesOncePerChangeOfTheChosenItem) {
  test::EnsureApplication();
  TRadioGroup group("Tip", {"a", "b", "c"});
  int clicks = 0;
  QObject::connect(&group, &TRadioGroup::Click, [&] { ++clicks; });
  ASSERT_EQ(group.ItemIndex(), -1);

  struct Step {
    const char* what;
    std::function<void()> act;
    int index;
    int clicks;
  };
  const Step steps[] = {
      {"choose 2 from code", [&] { group.SetItemIndex(2); }, 2, 1},
      {"the same from code", [&] { group.SetItemIndex(2); }, 2, 1},
      {"click item 0", [&] { group.Item(0)->click(); }, 0, 2},
      {"click item 0 again", [&] { group.Item(0)->click(); }, 0, 2},
      {"choose 1 from code", [&] { group.SetItemIndex(1); }, 1, 3},
      {"choose none", [&] { group.SetItemIndex(-1); }, -1, 3},
      {"choose 1 again", [&] { group.SetItemIndex(1); }, 1, 4},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(group.ItemIndex(), step.index) << step.what;
    EXPECT_EQ(clicks, step.clicks) << step.what;
  }
}

TEST(TRadioGroup, TheClickSeesTheNewItem) {
  test::EnsureApplication();
  TRadioGroup group("Tip", {"a", "b", "c"});
  std::vector<int> seen;
  QObject::connect(&group, &TRadioGroup::Click, [&] { seen.push_back(group.ItemIndex()); });
  group.SetItemIndex(1);
  group.Item(2)->click();
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace selvane
