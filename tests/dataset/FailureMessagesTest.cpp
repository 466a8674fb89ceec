#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/Exception.h"
#include "dataset/Fields.h"
#include "dataset/Fixtures.h"

namespace selvane::testing {
namespace {

// Runs `action` and returns the message of the EDatabaseError it raised ("" when none).
std::string DatabaseErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EDatabaseError& e) {
    return e.what();
  }
  return "";
}

TEST(DataSetFailures, OperationsOnAClosedDataSet) {
  auto table = PeopleTable(3);
  const std::pair<const char*, std::function<void(MemDataSet&)>> cases[] = {
      {"First", [](MemDataSet& t) { t.First(); }},
      {"Next", [](MemDataSet& t) { t.Next(); }},
      {"Last", [](MemDataSet& t) { t.Last(); }},
      {"Prior", [](MemDataSet& t) { t.Prior(); }},
      {"MoveBy", [](MemDataSet& t) { t.MoveBy(2); }},
      {"Append", [](MemDataSet& t) { t.Append(); }},
      {"Insert", [](MemDataSet& t) { t.Insert(); }},
      {"Edit", [](MemDataSet& t) { t.Edit(); }},
      {"Delete", [](MemDataSet& t) { t.Delete(); }},
      {"Refresh", [](MemDataSet& t) { t.Refresh(); }},
  };
  for (const auto& [name, action] : cases) {
    EXPECT_EQ(DatabaseErrorOf([&] { action(*table); }),
              "Cannot perform this operation on a closed dataset")
        << name;
    EXPECT_FALSE(table->Active()) << name;
  }
  // Post and field writes need edit or insert state, which a closed data set is not in.
  EXPECT_EQ(DatabaseErrorOf([&] { table->Post(); }), "Dataset not in edit or insert mode");
  // Closing a closed data set and cancelling outside editing do nothing.
  EXPECT_NO_THROW(table->Close());
  EXPECT_NO_THROW(table->Cancel());
}

TEST(DataSetFailures, ChangingDefinitionsOfAnOpenDataSet) {
  auto table = PeopleTable(1);
  table->FieldDefs().Add("EXTRA", ftInteger);  // closed: allowed
  table->FieldDefs().Clear();
  table->Open();
  const std::function<void()> cases[] = {
      [&] { table->FieldDefs().Add("X", ftInteger); },
      [&] { table->FieldDefs().Clear(); },
      [&] {
        table->IndexDefs().Add("", "ID", {ixPrimary, ixUnique});
      },
      [&] { table->IndexDefs().Clear(); },
      [&] { table->CheckInactive(); },
  };
  for (const auto& action : cases)
    EXPECT_EQ(DatabaseErrorOf(action), "Cannot perform this operation on an open dataset");
  EXPECT_EQ(table->FieldDefs().Count(), 6);  // the definitions opening made are intact
}

TEST(DataSetFailures, ModifyingAReadOnlyDataSet) {
  for (int rows : {0, 2}) {
    auto table = PeopleTable(rows);
    table->SetEditable(false);
    table->Open();
    EXPECT_EQ(DatabaseErrorOf([&] { table->Append(); }), "Cannot modify a read-only dataset")
        << rows;
    EXPECT_EQ(DatabaseErrorOf([&] { table->Edit(); }), "Cannot modify a read-only dataset") << rows;
    EXPECT_EQ(DatabaseErrorOf([&] { table->Insert(); }), "Cannot modify a read-only dataset")
        << rows;
    EXPECT_EQ(table->State(), TDataSetState::dsBrowse);
  }
}

TEST(DataSetFailures, DeletingFromAnEmptyDataSet) {
  auto table = PeopleTable(0);
  table->Open();
  EXPECT_EQ(DatabaseErrorOf([&] { table->Delete(); }),
            "Cannot perform this operation on an empty dataset");
}

TEST(DataSetFailures, WritingOutsideEditOrInsert) {
  auto table = PeopleTable(1);
  table->Open();
  TField& id = table->FieldByName("ID");
  TField& note = table->FieldByName("NOTE");
  const std::function<void()> writes[] = {
      [&] { id.SetAsInteger(5); },
      [&] { id.SetAsString("5"); },
      [&] { id.SetAsVariant(Variant::FromInteger(5)); },
      [&] { id.SetAsVariant(Variant::Null()); },
      [&] { id.Clear(); },
      [&] { note.SetAsString("text"); },
      [&] { note.Clear(); },
      [&] { table->OpenBlobStream(note, TBlobStreamMode::bmWrite); },
      [&] { table->Post(); },
  };
  for (const auto& write : writes)
    EXPECT_EQ(DatabaseErrorOf(write), "Dataset not in edit or insert mode");
  EXPECT_EQ(id.AsInteger(), 1);
  EXPECT_EQ(note.AsString(), "note1");
  EXPECT_EQ(table->OpenBlobStream(note, TBlobStreamMode::bmRead)->ReadAllText(), "note1");
  EXPECT_EQ(table->Stored(0, 0), Variant::FromInteger(1));
  EXPECT_FALSE(table->Modified());
}

TEST(DataSetFailures, UnknownFieldNameIsQuotedAsAsked) {
  auto table = PeopleTable(1);
  table->Open();
  EXPECT_EQ(DatabaseErrorOf([&] { table->FieldByName("Priimek"); }), "Field 'Priimek' not found");
  EXPECT_EQ(table->FindField("Priimek"), nullptr);
}

TEST(DataSetFailures, RequiredFieldNamedByLabelOrName) {
  MemDataSet table({{"ID", ftInteger, 0, true}, {"NAME", ftString, 10, true}});
  table.Open();
  table.Append();
  EXPECT_EQ(DatabaseErrorOf([&] { table.Post(); }), "Field 'ID' must have a value");
  table.FieldByName("ID").SetAsInteger(1);
  table.FieldByName("NAME").SetDisplayLabel("Ime in priimek");
  EXPECT_EQ(DatabaseErrorOf([&] { table.Post(); }), "Field 'Ime in priimek' must have a value");
  // A read-only required field is not the record's business to fill.
  table.FieldByName("NAME").SetReadOnly(true);
  table.Post();
  EXPECT_EQ(table.Rows().size(), 1u);
}

TEST(DataSetFailures, ValueThatCannotBeConvertedThroughAVariant) {
  MemDataSet table({{"QTY", ftInteger},
                    {"SMALL", ftSmallint},
                    {"DAY", ftDate},
                    {"NOTE", ftMemo},
                    {"DATA", ftBlob}});
  table.Open();
  table.Append();
  const std::pair<const char*, Variant> cases[] = {
      {"QTY", Variant::FromString("abc")},        {"QTY", Variant::FromBytes({1, 2})},
      {"QTY", Variant::FromFloat(1e12)},          {"SMALL", Variant::FromInteger(40000)},
      {"DAY", Variant::FromString("not a date")}, {"DAY", Variant::FromBoolean(true)},
      {"DATA", Variant::FromFloat(2.5)},
  };
  for (const auto& [name, value] : cases) {
    TField& field = table.FieldByName(name);
    EXPECT_EQ(DatabaseErrorOf([&] { field.SetAsVariant(value); }),
              std::string("Invalid value for field '") + name + "'")
        << name << " <- " << value.ToString();
    EXPECT_TRUE(field.IsNull()) << name;
  }
  table.FieldByName("DAY").SetDisplayLabel("Datum");
  EXPECT_EQ(
      DatabaseErrorOf([&] { table.FieldByName("DAY").SetAsVariant(Variant::FromString("x")); }),
      "Invalid value for field 'Datum'");
}

TEST(DataSetFailures, TextThatIsNotAnIntegerForAnIntegerField) {
  MemDataSet table({{"QTY", ftInteger}, {"SMALL", ftSmallint}, {"BIG", ftLargeint}});
  table.Open();
  table.Append();
  table.FieldByName("SMALL").SetDisplayLabel("Kol");
  const std::pair<const char*, const char*> cases[] = {
      {"QTY", "12x"}, {"QTY", "1.5"}, {"QTY", "99999999999"}, {"SMALL", "abc"}, {"BIG", "1e3"},
  };
  for (const auto& [name, text] : cases) {
    TField& field = table.FieldByName(name);
    EXPECT_EQ(DatabaseErrorOf([&] { field.SetAsString(text); }),
              std::string("'") + text + "' is not a valid integer value for field '" +
                  field.DisplayName() + "'")
        << name << " <- " << text;
    EXPECT_TRUE(field.IsNull());
  }
}

TEST(DataSetFailures, OpeningFailureCarriesTheImplementationMessageAndStaysClosed) {
  auto table = PeopleTable(1);
  table->SetOpenFailure("Table does not exist.");
  EXPECT_EQ(DatabaseErrorOf([&] { table->Open(); }), "Table does not exist.");
  EXPECT_FALSE(table->Active());
  EXPECT_EQ(table->FieldCount(), 0);
  table->SetOpenFailure("");
  table->Open();
  EXPECT_EQ(table->FieldCount(), 6);
}

}  // namespace
}  // namespace selvane::testing
