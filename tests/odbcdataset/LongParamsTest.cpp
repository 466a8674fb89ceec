#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DateTime.h"
#include "odbcdataset/DataSetFixture.h"

namespace selvane {
namespace {

using test::DataSetDriverTest;

class LongParamsTest : public DataSetDriverTest {};

std::string Zs(std::size_t bytes) {
  std::string text;
  for (std::size_t i = 0; i + 1 < bytes; i += 2) text += "ž";
  if (bytes % 2 != 0) text += "a";  // an odd length ends on a single-byte letter
  return text;
}

// Long multi-byte values of many lengths, odd and even, around every size a driver or this
// layer might cut into pieces, sent by ExecSQL and again as a query's parameter on reopening.
TEST_P(LongParamsTest, MultiByteTextOfManyLengthsArrivesWhole) {
  const std::string t = Table("id INTEGER, body TEXT");
  const std::vector<std::size_t> lengths = {1,     2,     3,     255,   256,   257,  1023, 1024,
                                            1025,  4095,  4097,  8000,  8001,  8191, 8193, 9999,
                                            10000, 10001, 16383, 16385, 19999, 20000};
  TOEQuery insert;
  insert.SetHdbc(&dbc);
  insert.SetSQL("INSERT INTO " + t + " (id, body) VALUES (:id, :body)");
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    insert.Params().ParamByName("id").SetAsInteger(static_cast<int>(i));
    insert.Params().ParamByName("body").SetAsString(Zs(lengths[i]));
    ASSERT_NO_THROW(insert.ExecSQL()) << lengths[i] << " bytes";
  }

  TOEQuery query;
  query.SetHdbc(&dbc);
  query.SetCached(true);
  query.SetSQL("SELECT id FROM " + t + " WHERE body = :body");
  // Longer values after shorter ones, then shorter after longer: a value's buffer grows and
  // is replaced, and a shorter one must not be read from a buffer a longer one left.
  std::vector<std::size_t> order(lengths.size());
  for (std::size_t i = 0; i < lengths.size(); ++i) order[i] = i;
  for (std::size_t i = lengths.size(); i-- > 0;) order.push_back(i);
  for (const std::size_t i : order) {
    query.Params().ParamByName("body").SetAsString(Zs(lengths[i]));
    ASSERT_NO_THROW(query.RefreshResults()) << lengths[i] << " bytes";
    EXPECT_EQ(Records(query), (std::vector<std::string>{std::to_string(i)}))
        << lengths[i] << " bytes";
    // Closed and opened again, the parameters are bound anew.
    query.Close();
    query.Open();
    EXPECT_EQ(Records(query), (std::vector<std::string>{std::to_string(i)}))
        << lengths[i] << " bytes, reopened";
  }
  for (std::size_t i = 0; i < lengths.size(); ++i)
    EXPECT_EQ(Scalar("SELECT body FROM " + t + " WHERE id = " + std::to_string(i)), Zs(lengths[i]))
        << lengths[i] << " bytes";
}

TEST_P(LongParamsTest, ATimestampParameterKeepsItsMilliseconds) {
  const std::string t =
      Table(std::string("id INTEGER, at ") + (IsPostgres() ? "TIMESTAMP(3)" : "TIMESTAMP"));
  const TDateTime at =
      CombineDateTime(*TryEncodeDate(2024, 2, 29), *TryEncodeTime(12, 34, 56, 789));
  TOEQuery insert;
  insert.SetHdbc(&dbc);
  insert.SetSQL("INSERT INTO " + t + " (id, at) VALUES (1, :at)");
  insert.Params().ParamByName("at").SetAsDateTime(at);
  insert.ExecSQL();
  EXPECT_EQ(Scalar("SELECT at FROM " + t), "2024-02-29 12:34:56.789000000");

  TOEQuery query;
  query.SetHdbc(&dbc);
  query.SetCached(true);
  query.SetSQL("SELECT id FROM " + t + " WHERE at = :at");
  query.Params().ParamByName("at").SetAsDateTime(at);
  query.Open();
  EXPECT_EQ(Records(query), (std::vector<std::string>{"1"}));
}

TEST_P(LongParamsTest, APostedTimestampKeepsItsMilliseconds) {
  const std::string t = Table(std::string("id INTEGER PRIMARY KEY, at ") +
                              (IsPostgres() ? "TIMESTAMP(3)" : "TIMESTAMP"));
  const TDateTime at =
      CombineDateTime(*TryEncodeDate(2024, 2, 29), *TryEncodeTime(12, 34, 56, 789));
  auto ds = Destination(t);
  ds->Open();
  ds->Append();
  ds->FieldByName("id").SetAsInteger(1);
  ds->FieldByName("at").SetAsDateTime(at);
  ds->Post();
  EXPECT_EQ(Scalar("SELECT at FROM " + t), "2024-02-29 12:34:56.789000000");

  if (!IsPostgres()) return;  // SQLite's driver fetches no row by bookmark: no edit in place
  auto edit = Source(t);
  edit->SetEditable(true);
  edit->Open();
  edit->Edit();
  edit->FieldByName("at").SetAsDateTime(at + 1.0);
  edit->Post();
  EXPECT_EQ(Scalar("SELECT at FROM " + t), "2024-03-01 12:34:56.789000000");
}

INSTANTIATE_TEST_SUITE_P(EachDriver, LongParamsTest, ::testing::ValuesIn(test::RealDrivers()),
                         test::DriverTestName);

}  // namespace
}  // namespace selvane
