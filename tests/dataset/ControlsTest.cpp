#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/UiSeams.h"
#include "dataset/Fields.h"
#include "dataset/Fixtures.h"

namespace selvane::testing {
namespace {

// A control that records what it is told.
class RecordingLink : public TDataLink {
 public:
  void DataEvent(TDataEvent event, const TField*) override {
    events.push_back(event);
    if (event == TDataEvent::deUpdateRecord && onUpdateRecord) onUpdateRecord();
    if (event == TDataEvent::deDataSetChange && failOnChange) throw EDatabaseError("grid broke");
  }
  int Count(TDataEvent event) const {
    int n = 0;
    for (TDataEvent e : events) n += e == event;
    return n;
  }
  std::vector<TDataEvent> events;
  std::function<void()> onUpdateRecord;
  bool failOnChange = false;
};

TEST(Controls, DisabledControlsHearNothingUntilTheCounterReturnsToZero) {
  auto table = PeopleTable(5);
  RecordingLink link;
  link.SetDataSet(table.get());
  table->Open();
  link.events.clear();

  table->EnableControls();  // at zero: nothing
  EXPECT_TRUE(link.events.empty());
  EXPECT_FALSE(table->ControlsDisabled());

  table->DisableControls();
  table->DisableControls();
  table->Next();
  table->Last();
  table->Edit();
  table->FieldByName("NAME").SetAsString("x");
  table->Post();
  table->EnableControls();
  EXPECT_TRUE(link.events.empty());
  EXPECT_TRUE(table->ControlsDisabled());
  table->EnableControls();
  EXPECT_EQ(link.events, std::vector<TDataEvent>{TDataEvent::deDataSetChange});
  EXPECT_FALSE(table->ControlsDisabled());

  // Opening or closing while disabled is a change of layout.
  link.events.clear();
  table->DisableControls();
  table->Close();
  table->Open();
  table->EnableControls();
  EXPECT_EQ(link.events, std::vector<TDataEvent>{TDataEvent::deLayoutChange});

  // Enabled again: each move is told.
  link.events.clear();
  table->Next();
  EXPECT_EQ(link.Count(TDataEvent::deDataSetScroll), 1);
}

TEST(Controls, PostTakesOverWhatTheControlHolds) {
  auto table = PeopleTable(1);
  RecordingLink link;
  link.SetDataSet(table.get());
  table->Open();
  table->Edit();
  link.onUpdateRecord = [&] { table->FieldByName("NAME").SetAsString("typed"); };
  table->Post();
  EXPECT_EQ(table->Stored(0, 1), Variant::FromString("typed"));

  // A control that cannot hand over its value stops the post.
  table->Edit();
  link.onUpdateRecord = [&] { table->FieldByName("ID").SetAsString("abc"); };
  EXPECT_THROW(table->Post(), EDatabaseError);
  EXPECT_EQ(table->State(), TDataSetState::dsEdit);
}

TEST(Controls, AFailingDisplayIsReportedAndTheOperationCompletes) {
  std::vector<std::string> shown;
  UiSeams ui;
  ui.showException = [&](const std::string& m) { shown.push_back(m); };
  ScopedUiSeams seams(ui);
  auto table = PeopleTable(3);
  RecordingLink link;
  link.SetDataSet(table.get());
  table->Open();
  link.failOnChange = true;
  table->Last();
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 3);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], "grid broke");
}

TEST(Controls, LinksOutlivingOrOutlivedByTheDataSet) {
  RecordingLink outlives;
  {
    auto table = PeopleTable(1);
    outlives.SetDataSet(table.get());
    {
      RecordingLink shortLived;
      shortLived.SetDataSet(table.get());
    }  // detaches itself
    table->Open();
  }
  EXPECT_EQ(outlives.DataSet(), nullptr);
  EXPECT_FALSE(outlives.events.empty());
}

}  // namespace
}  // namespace selvane::testing
