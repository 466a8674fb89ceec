#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "dataset/Fields.h"
#include "dataset/Fixtures.h"

namespace selvane::testing {
namespace {

std::string FieldTexts(const TDataSet& data) {
  std::string out;
  for (int i = 0; i < data.FieldCount(); ++i) out += (i ? "|" : "") + data.Fields(i).AsString();
  return out;
}

void FillNewPerson(TDataSet& data, int id) {
  data.FieldByName("ID").SetAsInteger(id);
  data.FieldByName("NAME").SetAsString("Čeh");
  data.FieldByName("AMOUNT").SetAsFloat(12.25);
  data.FieldByName("BORN").SetAsDateTime(EncodeDate(1971, 5, 3));
  data.FieldByName("NOTE").SetAsString("opomba");
  data.FieldByName("DATA").SetAsString(std::string("\x01\x00\x02", 3));
}

const std::string kFilled = "7|Čeh|12.25|1971-05-03|opomba|" + std::string("\x01\x00\x02", 3);

TEST(EditingProtocol, RefusedPostLeavesEveryFieldReadableUntilCancel) {
  struct Case {
    const char* why;
    int id;             // 2 collides with a stored row
    bool nameRequired;  // and NAME left empty
    const char* message;
  };
  const Case cases[] = {
      {"write refused", 2, false, "Key violation."},
      {"required field", 7, true, "Field 'NAME' must have a value"},
  };
  for (const Case& c : cases) {
    auto table = PeopleTable(3);
    table->Open();
    table->Next();
    table->Append();
    FillNewPerson(*table, c.id);
    if (c.id == 7) {
      EXPECT_EQ(FieldTexts(*table), kFilled);
    }
    if (c.nameRequired) {
      table->FieldByName("NAME").SetRequired(true);
      table->FieldByName("NAME").Clear();
    }
    const std::string before = FieldTexts(*table);
    try {
      table->Post();
      ADD_FAILURE() << c.why << ": Post succeeded";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.why;
    }
    EXPECT_EQ(table->State(), TDataSetState::dsInsert) << c.why;
    EXPECT_TRUE(table->Modified()) << c.why;
    EXPECT_EQ(FieldTexts(*table), before) << c.why;
    EXPECT_EQ(table->FieldByName("DATA").AsVariant(), Variant::FromBytes({1, 0, 2})) << c.why;
    EXPECT_EQ(table->Rows().size(), 3u) << c.why;

    table->Cancel();
    EXPECT_EQ(table->State(), TDataSetState::dsBrowse) << c.why;
    EXPECT_EQ(table->Rows().size(), 3u) << c.why;
    // Back on a stored record (the last one, where the appended record stood): nothing of
    // the refused one is left in the buffers.
    EXPECT_EQ(table->FieldByName("ID").AsInteger(), 3) << c.why;
    EXPECT_EQ(table->FieldByName("NOTE").AsString(), "note3") << c.why;
  }
}

TEST(EditingProtocol, SuccessfulPostWritesTheRecordAndMakesItCurrent) {
  auto table = PeopleTable(2);
  table->Open();
  table->Append();
  EXPECT_FALSE(table->Modified());
  for (int i = 0; i < table->FieldCount(); ++i) EXPECT_TRUE(table->Fields(i).IsNull()) << i;
  FillNewPerson(*table, 7);
  table->Post();
  EXPECT_EQ(table->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(FieldTexts(*table), kFilled);
  ASSERT_EQ(table->Rows().size(), 3u);
  EXPECT_EQ(table->Stored(2, 0), Variant::FromInteger(7));
  EXPECT_EQ(table->Stored(2, 1), Variant::FromString("Čeh"));
  EXPECT_EQ(table->Stored(2, 3), Variant::FromDateTime(EncodeDate(1971, 5, 3)));
  EXPECT_EQ(table->Stored(2, 5), Variant::FromBytes({1, 0, 2}));
  EXPECT_EQ(table->RecNo(), 3);
}

TEST(EditingProtocol, AppendFinishesThePendingRecordFirst) {
  auto table = PeopleTable(1);
  table->Open();

  // Not modified: dropped.
  table->Append();
  table->Append();
  EXPECT_EQ(table->Rows().size(), 1u);
  EXPECT_EQ(table->postCount, 0);

  // Modified: posted, and the new record starts empty and unmodified.
  table->FieldByName("ID").SetAsInteger(2);
  table->Append();
  EXPECT_EQ(table->postCount, 1);
  ASSERT_EQ(table->Rows().size(), 2u);
  EXPECT_EQ(table->Stored(1, 0), Variant::FromInteger(2));
  EXPECT_EQ(table->State(), TDataSetState::dsInsert);
  EXPECT_FALSE(table->Modified());
  EXPECT_TRUE(table->FieldByName("ID").IsNull());

  // Clearing a field is a write too.
  table->FieldByName("NAME").Clear();
  EXPECT_TRUE(table->Modified());
}

TEST(EditingProtocol, FailureOfThePendingPostComesOutOfAppend) {
  auto table = PeopleTable(2);
  table->Open();
  table->Append();
  FillNewPerson(*table, 1);  // collides
  EXPECT_THROW(
      {
        try {
          table->Append();
        } catch (const EDatabaseError& e) {
          EXPECT_STREQ(e.what(), "Key violation.");
          throw;
        }
      },
      EDatabaseError);
  // Still the refused record, readable and pending.
  EXPECT_EQ(table->State(), TDataSetState::dsInsert);
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 1);
  EXPECT_EQ(table->FieldByName("NOTE").AsString(), "opomba");
  EXPECT_EQ(table->Rows().size(), 2u);

  // Once the value is fixed, the next Append posts it.
  table->FieldByName("ID").SetAsInteger(3);
  table->Append();
  ASSERT_EQ(table->Rows().size(), 3u);
  EXPECT_EQ(table->Stored(2, 0), Variant::FromInteger(3));
  EXPECT_EQ(table->Stored(2, 4), Variant::FromBytes(Bytes{'o', 'p', 'o', 'm', 'b', 'a'}));
}

// The copy loop of a transfer: Append, assign, Post; a refused record is read for the log
// and cancelled, and the following records still arrive.
TEST(EditingProtocol, CopyLoopLogsARefusedRecordAndGoesOn) {
  auto source = PeopleTable(5);
  source->Rows()[3].values[0] = source->Rows()[1].values[0];  // record 4 repeats ID 2
  auto dest = PeopleTable(0);
  source->Open();
  dest->Open();
  std::vector<std::string> log;
  int copied = 0;
  while (!source->Eof()) {
    dest->Append();
    for (int i = 0; i < source->FieldCount(); ++i) {
      TField& from = source->Fields(i);
      dest->FieldByName(from.FieldName()).SetAsVariant(from.AsVariant());
    }
    try {
      dest->Post();
      ++copied;
    } catch (const Exception& e) {
      log.push_back(std::string(e.what()) + ": " + FieldTexts(*dest));
      dest->Cancel();
    }
    source->Next();
  }
  EXPECT_EQ(copied, 4);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "Key violation.: 2|name4|6|2000-01-04|note4|");
  ASSERT_EQ(dest->Rows().size(), 4u);
  EXPECT_EQ(dest->Stored(3, 1), Variant::FromString("name5"));
  EXPECT_EQ(dest->Stored(3, 5), Variant::Null());
}

TEST(EditingProtocol, EditPostAndCancel) {
  auto table = PeopleTable(3);
  table->Open();
  table->Next();
  table->Edit();
  EXPECT_EQ(table->State(), TDataSetState::dsEdit);
  table->FieldByName("NAME").SetAsString("Žiga");
  table->Edit();  // already editing: nothing changes
  EXPECT_TRUE(table->Modified());
  EXPECT_EQ(table->FieldByName("NAME").AsString(), "Žiga");
  table->Cancel();
  EXPECT_EQ(table->FieldByName("NAME").AsString(), "name2");
  EXPECT_EQ(table->Stored(1, 1), Variant::FromString("name2"));

  table->Edit();
  table->FieldByName("NAME").SetAsString("Žiga");
  table->FieldByName("AMOUNT").Clear();
  table->Post();
  EXPECT_EQ(table->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 2);
  EXPECT_EQ(table->Stored(1, 1), Variant::FromString("Žiga"));
  EXPECT_EQ(table->Stored(1, 2), Variant::Null());
  EXPECT_EQ(table->Rows().size(), 3u);
}

TEST(EditingProtocol, EditOnAnEmptyDataSetStartsANewRecord) {
  auto table = PeopleTable(0);
  table->Open();
  table->Edit();
  EXPECT_EQ(table->State(), TDataSetState::dsInsert);
  table->FieldByName("ID").SetAsInteger(1);
  table->Post();
  EXPECT_EQ(table->Rows().size(), 1u);
  EXPECT_FALSE(table->Eof());
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 1);
}

TEST(EditingProtocol, InsertGoesInFrontOfTheCurrentRecord) {
  auto table = PeopleTable(3);
  table->Open();
  table->Next();
  table->Insert();
  table->FieldByName("ID").SetAsInteger(9);
  table->Post();
  ASSERT_EQ(table->Rows().size(), 4u);
  EXPECT_EQ(table->Stored(1, 0), Variant::FromInteger(9));
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 9);
  table->Next();
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 2);
}

TEST(EditingProtocol, DeleteMakesTheFollowingRecordCurrent) {
  auto table = PeopleTable(3);
  table->Open();
  table->Next();
  table->Delete();
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 3);
  ASSERT_EQ(table->Rows().size(), 2u);
  table->Delete();  // the last one: the one before becomes current
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 1);
  table->Delete();
  EXPECT_TRUE(table->IsEmpty());
  EXPECT_TRUE(table->Eof());
  EXPECT_TRUE(table->FieldByName("ID").IsNull());
}

TEST(EditingProtocol, DeleteWhileInsertingCancelsTheNewRecord) {
  auto table = PeopleTable(2);
  table->Open();
  table->Append();
  table->FieldByName("ID").SetAsInteger(5);
  table->Delete();
  EXPECT_EQ(table->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(table->Rows().size(), 2u);
  EXPECT_EQ(table->postCount, 0);
}

TEST(EditingProtocol, NavigationAndRefreshFinishThePendingChange) {
  struct Case {
    const char* operation;
    void (*run)(TDataSet&);
  };
  const Case cases[] = {
      {"First", [](TDataSet& t) { t.First(); }},
      {"Refresh", [](TDataSet& t) { t.Refresh(); }},
      {"Next", [](TDataSet& t) { t.Next(); }},
      {"Last", [](TDataSet& t) { t.Last(); }},
  };
  for (const Case& c : cases) {
    for (bool modified : {false, true}) {
      auto table = PeopleTable(2);
      table->Open();
      table->Append();
      if (modified) table->FieldByName("ID").SetAsInteger(3);
      c.run(*table);
      EXPECT_EQ(table->State(), TDataSetState::dsBrowse) << c.operation;
      EXPECT_EQ(table->Rows().size(), modified ? 3u : 2u) << c.operation << " " << modified;
    }
  }
}

TEST(EditingProtocol, CloseDropsThePendingChange) {
  auto table = PeopleTable(1);
  table->Open();
  table->Edit();
  table->FieldByName("NAME").SetAsString("drugo");
  table->Close();
  EXPECT_EQ(table->State(), TDataSetState::dsInactive);
  EXPECT_EQ(table->Stored(0, 1), Variant::FromString("name1"));
  EXPECT_EQ(table->postCount, 0);
  table->Open();
  EXPECT_EQ(table->FieldByName("NAME").AsString(), "name1");
}

TEST(EditingProtocol, ReadOnlyFieldRefusesWrites) {
  auto table = PeopleTable(1);
  table->Open();
  table->Edit();
  TField& id = table->FieldByName("ID");
  id.SetReadOnly(true);
  EXPECT_THROW(
      {
        try {
          id.SetAsInteger(4);
        } catch (const EDatabaseError& e) {
          EXPECT_STREQ(e.what(), "Field 'ID' cannot be modified");
          throw;
        }
      },
      EDatabaseError);
  EXPECT_EQ(id.AsInteger(), 1);
  EXPECT_FALSE(table->Modified());
}

TEST(EditingProtocol, AppendAndInsertRecordWithValues) {
  auto table = PeopleTable(2);
  table->Open();
  table->AppendRecord({Variant::FromInteger(10), Variant::FromString("deset")});
  EXPECT_EQ(table->State(), TDataSetState::dsBrowse);
  ASSERT_EQ(table->Rows().size(), 3u);
  EXPECT_EQ(table->Stored(2, 1), Variant::FromString("deset"));
  EXPECT_EQ(table->Stored(2, 2), Variant::Null());
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 10);

  table->First();
  table->InsertRecord({Variant::FromInteger(11)});
  EXPECT_EQ(table->Stored(0, 0), Variant::FromInteger(11));

  // A refused record is dropped, not left pending.
  EXPECT_THROW(table->AppendRecord({Variant::FromInteger(1)}), EDatabaseError);
  EXPECT_EQ(table->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(table->Rows().size(), 4u);
}

TEST(EditingProtocol, PostErrorHandlerCanRetryOrAbort) {
  auto table = PeopleTable(1);
  table->Open();
  int calls = 0;
  table->OnPostError = [&](TDataSet& data, const std::exception&, TDataAction& action) {
    ++calls;
    data.FieldByName("ID").SetAsInteger(2);  // repair the key and try again
    action = TDataAction::daRetry;
  };
  table->Append();
  table->FieldByName("ID").SetAsInteger(1);
  table->Post();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(table->Stored(1, 0), Variant::FromInteger(2));

  table->OnPostError = [](TDataSet&, const std::exception&, TDataAction& action) {
    action = TDataAction::daAbort;
  };
  table->Append();
  table->FieldByName("ID").SetAsInteger(1);
  EXPECT_THROW(table->Post(), EAbort);
  EXPECT_EQ(table->State(), TDataSetState::dsInsert);
}

TEST(EditingProtocol, NewRecordDefaultsDoNotCountAsAChange) {
  auto table = PeopleTable(1);
  table->OnNewRecord = [](TDataSet& data) { data.FieldByName("AMOUNT").SetAsFloat(1); };
  table->Open();
  table->Append();
  EXPECT_EQ(table->FieldByName("AMOUNT").AsFloat(), 1.0);
  EXPECT_FALSE(table->Modified());
  table->Append();  // so this drops it
  EXPECT_EQ(table->Rows().size(), 1u);
}

}  // namespace
}  // namespace selvane::testing
