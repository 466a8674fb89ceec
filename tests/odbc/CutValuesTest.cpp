#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odbc/OCL.h"
#include "odbc/ParamValue.h"
#include "odbc/StmtFixture.h"
#include "support/RealDrivers.h"

namespace selvane {
namespace {

using test::StmtDriverTest;

// Whatever a driver says of a column's size, a value arrives with its own length.
class CutValuesTest : public StmtDriverTest {};

TEST_P(CutValuesTest, ValuesLongerThanTheDescribedSizeArriveWhole) {
  const std::string t =
      Table(std::string("id INTEGER, b ") + (IsPostgres() ? "BYTEA" : "BLOB") + ", v VARCHAR(5)");
  const std::size_t wide = IsPostgres() ? 5 : 3000;  // SQLite holds any text in any column
  struct Case {
    std::size_t bytes;    // of b
    std::size_t letters;  // of v
  };
  const std::vector<Case> cases = {{0, 0}, {1, 5}, {255, 5}, {256, 5}, {5 * 1024 * 1024, wide}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Bytes bytes(cases[i].bytes);
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<std::uint8_t>(k % 253);
    THstmt insert;
    Use(insert, "INSERT INTO " + t + " VALUES (" + std::to_string(i) + ", ?, ?)");
    insert.Prepare();
    TParamValue b, v;
    b.Set(Variant::FromBytes(bytes), SQL_VARBINARY);
    v.Set(Variant::FromString(std::string(cases[i].letters, 'x')));
    insert.BindValue(1, b);
    insert.BindValue(2, v);
    insert.Execute();
  }
  THstmt select;
  Use(select, "SELECT b, v FROM " + t + " ORDER BY id");
  select.Execute();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(std::to_string(cases[i].bytes) + " bytes");
    ASSERT_TRUE(select.FetchNext());
    std::size_t length = 0;
    if (select.ColIsBlob(1))
      length = select.ColMemory(1)->Size();
    else
      length = static_cast<std::size_t>(select.CellLength(1, 1));
    EXPECT_EQ(length, cases[i].bytes);
    EXPECT_EQ(select.ColString(2).size(), cases[i].letters);
  }
}

INSTANTIATE_TEST_SUITE_P(EachDriver, CutValuesTest, ::testing::ValuesIn(test::RealDrivers()),
                         test::DriverTestName);

}  // namespace
}  // namespace selvane
