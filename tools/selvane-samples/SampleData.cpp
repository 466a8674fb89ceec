/*
 * Makes the sample data: four Paradox tables filled from fixed word lists by index arithmetic, a
 * small Firebird database, and a connection check for an ODBC data source. Each value comes from
 * the record number through PersonName, PlaceOf, DayOf and StampOf, so every run produces the same
 * rows. Invoice lines refer to customers and articles by codes computed the same way as those
 * tables' keys, which keeps the tables consistent with each other. The Firebird file is built
 * under another name and renamed into place only after it has been written.
 */
#include "SampleData.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/Variant.h"
#include "desktop/Table.h"
#include "desktop/firebird/Connection.h"
#include "desktop/firebird/Statement.h"
#include "odbc/Dbc.h"

namespace selvane::samples {
namespace {

// Words with the letters a Windows-1250 table must keep (č š ž, upper and lower case).
constexpr std::array<const char*, 12> kFirstNames = {"Ana",    "Boštjan", "Čedomir", "Darja",
                                                     "Živa",   "Špela",   "Žiga",    "Matjaž",
                                                     "Nataša", "Rok",     "Urška",   "Tomaž"};
constexpr std::array<const char*, 10> kLastNames = {"Novak",    "Horvat",   "Kovačič", "Krajnc",
                                                    "Zupančič", "Potočnik", "Kos",     "Vidmar",
                                                    "Golob",    "Turk"};
struct Place {
  int post;
  const char* name;
};
constexpr std::array<Place, kPlaceCount> kPlaces = {{
    {1000, "Ljubljana"},   {2000, "Maribor"},  {3000, "Celje"},      {4000, "Kranj"},
    {5000, "Nova Gorica"}, {6000, "Koper"},    {8000, "Novo mesto"}, {9000, "Murska Sobota"},
    {4220, "Škofja Loka"}, {3320, "Velenje"},  {2250, "Ptuj"},       {1230, "Domžale"},
    {3310, "Žalec"},       {4270, "Jesenice"}, {1360, "Vrhnika"},    {2380, "Slovenj Gradec"},
    {8250, "Brežice"},     {6210, "Sežana"},   {4290, "Tržič"},      {8340, "Črnomelj"},
}};
constexpr std::array<const char*, 6> kGoods = {"Žebelj", "Vijak",   "Šestilo",
                                               "Čopič",  "Kladivo", "Žaga"};

// The first name cycles with i and the last name changes every third i, so i = 4 gives
// kFirstNames[4] and kLastNames[1], Živa Horvat.
std::string PersonName(int i) {
  return std::string(kFirstNames[static_cast<std::size_t>(i) % kFirstNames.size()]) + " " +
         kLastNames[static_cast<std::size_t>(i / 3) % kLastNames.size()];
}

// Steps through the places seven at a time modulo the array's size; a customer's Posta and Kraj
// are both read from this same entry, so they always belong together.
const Place& PlaceOf(int i) { return kPlaces[static_cast<std::size_t>(i * 7) % kPlaces.size()]; }

// For i = 50 the offset is 1850 % 1800 = 50 from the start date; the modulo keeps every offset
// below 1800.
TDateTime DayOf(int i) { return EncodeDate(2020, 1, 1) + (i * 37) % 1800; }

// Each part wraps within its own range: i = 7 gives 35 % 24 = 11, 91 % 60 = 31 and 203 % 60 = 23,
// so 11:31:23 on DayOf(7).
TDateTime StampOf(int i) {
  return CombineDateTime(DayOf(i), EncodeTime((i * 5) % 24, (i * 13) % 60, (i * 29) % 60, 0));
}

struct FieldShape {
  const char* name;
  TFieldType type;
  std::uint16_t size;
};

// Creates (or replaces) the table and leaves it open for appending.
void Create(TTable& table, const std::filesystem::path& directory, const std::string& name,
            const std::vector<FieldShape>& fields) {
  table.SetDatabaseName(directory.string());
  table.SetTableName(name);
  table.FieldDefs().Clear();
  for (const FieldShape& f : fields) table.FieldDefs().Add(f.name, f.type, f.size);
  table.CreateTable();
  table.Open();
}

void MakeCustomers(const std::filesystem::path& directory, const std::string& name, int count) {
  TTable table;
  Create(table, directory, name,
         {{"Sifra", ftInteger, 0},
          {"Naziv", ftString, 40},
          {"Posta", ftSmallint, 0},
          {"Kraj", ftString, 30},
          {"Aktiven", ftBoolean, 0},
          {"Vpisan", ftDateTime, 0},
          {"Opomba", ftMemo, 0}});
  // Sifra runs from 1 to count, and these are the numbers that the Stranka values in
  // MakeInvoiceLines refer to.
  for (int i = 1; i <= count; ++i) {
    table.Append();
    table.FieldByName("Sifra").SetAsInteger(i);
    table.FieldByName("Naziv").SetAsString(PersonName(i) + " s.p.");
    table.FieldByName("Posta").SetAsInteger(PlaceOf(i).post);
    table.FieldByName("Kraj").SetAsString(PlaceOf(i).name);
    table.FieldByName("Aktiven").SetAsBoolean(i % 5 != 0);
    table.FieldByName("Vpisan").SetAsDateTime(StampOf(i));
    // Every third customer has no remark: blank memos must arrive blank.
    if (i % 3 != 0)
      table.FieldByName("Opomba").SetAsString("Stranka št. " + std::to_string(i) +
                                              ": plačuje v roku, dostava v " + PlaceOf(i).name +
                                              ".\nKontakt: " + PersonName(i + 1) + ".");
    table.Post();
  }
  table.Close();
}

void MakeArticles(const std::filesystem::path& directory) {
  TTable table;
  Create(table, directory, "Artikli",
         {{"Sifra", ftString, 10},
          {"Naziv", ftString, 40},
          {"Cena", ftFloat, 0},
          {"Zaloga", ftInteger, 0},
          {"Opis", ftMemo, 0},
          {"Slika", ftBlob, 0}});
  // Sifra codes run A1001, A1002 and on, one per article, matching the codes invoice lines
  // compute; Cena for i = 3 is 375 / 100 = 3.75.
  for (int i = 1; i <= kArticleCount; ++i) {
    table.Append();
    table.FieldByName("Sifra").SetAsString("A" + std::to_string(1000 + i));
    table.FieldByName("Naziv").SetAsString(
        std::string(kGoods[static_cast<std::size_t>(i) % kGoods.size()]) + " št. " +
        std::to_string(i));
    table.FieldByName("Cena").SetAsFloat(static_cast<double>(i * 125) / 100.0);
    table.FieldByName("Zaloga").SetAsInteger((i * 17) % 500);
    // Long enough to need the memo file, not only the record's own bytes.
    std::string description = "Opis artikla " + std::to_string(i) + ": ";
    while (description.size() < 400) description += "čvrst, šibak, žlahten; ";
    table.FieldByName("Opis").SetAsString(description);
    // Each picture is 64 + i bytes long, so no two articles' blobs have the same size; byte b
    // holds (b * 31 + i) & 0xFF, so b = 2 and i = 1 give 63.
    Bytes picture(64 + static_cast<std::size_t>(i));
    for (std::size_t b = 0; b < picture.size(); ++b)
      picture[b] = static_cast<std::uint8_t>((b * 31 + static_cast<std::size_t>(i)) & 0xFF);
    table.FieldByName("Slika").SetAsVariant(Variant::FromBytes(std::move(picture)));
    table.Post();
  }
  table.Close();
}

void MakeInvoiceLines(const std::filesystem::path& directory) {
  TTable table;
  Create(table, directory, "Racuni",
         {{"Stevilka", ftInteger, 0},
          {"Vrstica", ftSmallint, 0},
          {"Stranka", ftInteger, 0},
          {"Artikel", ftString, 10},
          {"Kolicina", ftFloat, 0},
          {"Izdan", ftDateTime, 0},
          {"Placan", ftBoolean, 0}});
  for (int i = 0; i < kInvoiceLineCount; ++i) {
    table.Append();
    table.FieldByName("Stevilka").SetAsInteger(20000 + i / 4);
    table.FieldByName("Vrstica").SetAsInteger(i % 4 + 1);
    // Wraps over 1 to kCustomerCount and over A1001 onwards, codes that exist in Stranke and
    // Artikli.
    table.FieldByName("Stranka").SetAsInteger(i % kCustomerCount + 1);
    table.FieldByName("Artikel").SetAsString("A" + std::to_string(1001 + i % kArticleCount));
    // Quantities come in quarters, from 0.25 when i % 40 = 0 up to 10.0 when i % 40 = 39.
    table.FieldByName("Kolicina").SetAsFloat(static_cast<double>(i % 40 + 1) / 4.0);
    table.FieldByName("Izdan").SetAsDateTime(StampOf(i / 4));
    table.FieldByName("Placan").SetAsBoolean(i % 7 != 0);
    table.Post();
  }
  table.Close();
}

// Prepares the statement once and executes it for each row inside one transaction, which is
// committed at the end; the default of a single empty row makes DDL run exactly once.
void Run(firebird::Attachment& attachment, const std::string& sql,
         const std::vector<firebird::Row>& rows = {{}}) {
  firebird::Transaction tx(attachment, firebird::TxMode::ReadWrite);
  firebird::Statement statement(attachment, tx, sql);
  for (const firebird::Row& row : rows) statement.Execute(tx, row);
  tx.Commit();
}

}  // namespace

void MakeParadoxTables(const std::filesystem::path& directory) {
  std::filesystem::create_directories(directory);
  MakeCustomers(directory, "Stranke", kCustomerCount);
  MakeArticles(directory);
  MakeInvoiceLines(directory);
  // This reuses MakeCustomers under another name and count, so its record i holds the same values
  // as record i of Stranke.
  MakeCustomers(directory, kFormerCustomersTable, kFormerCustomerCount);
}

void MakeInterBaseDatabase(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  // The build happens beside the target under a name carrying the process id, so two builds
  // running at once do not share a file; a leftover from an earlier run is removed first.
  const std::filesystem::path building =
      file.parent_path() / (file.filename().string() + ".new-" + std::to_string(getpid()));
  std::filesystem::remove(building);
  try {
    firebird::Attachment attachment =
        firebird::Attachment::Create({building.string(), "SYSDBA", ""});
    Run(attachment, "CREATE TABLE KRAJI (POSTA SMALLINT NOT NULL PRIMARY KEY, KRAJ VARCHAR(30))");
    Run(attachment,
        "CREATE TABLE ZAPOSLENI (SIFRA INTEGER NOT NULL PRIMARY KEY, IME VARCHAR(40), "
        "POSTA SMALLINT, PLACA DOUBLE PRECISION, ZAPOSLEN TIMESTAMP, OPOMBA BLOB SUB_TYPE TEXT)");
    std::vector<firebird::Row> places;
    for (const Place& p : kPlaces)
      places.push_back({Variant::FromInteger(p.post), Variant::FromString(p.name)});
    Run(attachment, "INSERT INTO KRAJI (POSTA, KRAJ) VALUES (?, ?)", places);
    std::vector<firebird::Row> employees;
    // PLACA rises by 37.5 per employee (i = 2 gives 1275), and every fourth OPOMBA is an empty
    // Variant instead of text.
    for (int i = 1; i <= kEmployeeCount; ++i)
      employees.push_back(
          {Variant::FromInteger(i), Variant::FromString(PersonName(i * 5)),
           Variant::FromInteger(PlaceOf(i).post), Variant::FromFloat(1200.0 + i * 37.5),
           Variant::FromDateTime(StampOf(i * 11)),
           i % 4 == 0 ? Variant()
                      : Variant::FromString("Zaposlen v " + std::string(PlaceOf(i).name) +
                                            "; šef: " + PersonName(i))});
    Run(attachment,
        "INSERT INTO ZAPOSLENI (SIFRA, IME, POSTA, PLACA, ZAPOSLEN, OPOMBA) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        employees);
    attachment.Detach();
  } catch (...) {
    std::filesystem::remove(building);
    throw;
  }
  std::filesystem::rename(building, file);
}

void CheckDataSource(const std::string& dataSource) {
  // Success means Connect returned; nothing is queried, and the session is closed straight away.
  THdbc dbc;
  dbc.SetDataSource(dataSource);
  dbc.Connect();
  dbc.Disconnect();
}

}  // namespace selvane::samples
