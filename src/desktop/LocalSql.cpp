/*
 * Parses one statement of a small local SQL dialect into a Statement: SELECT COUNT(*) FROM, DELETE
 * FROM, UPDATE with one column set to a literal, DROP TABLE and CREATE TABLE. Tokenize first turns
 * the whole text into a vector of tokens that always ends with an End token. Parser then walks
 * that vector with a single index, picks a method by the first keyword, and Run rejects anything
 * left over once that method returns. Every error is thrown as EDatabaseError through Fail, so
 * parsing stops at the first problem.
 */
#include "desktop/LocalSql.h"

#include <charconv>

#include "core/Exception.h"
#include "core/Text.h"

namespace selvane::localsql {
namespace {

enum class Tok { End, Word, Quoted, String, Number, Symbol };

// pos is the offset of the token's first character; the End token gets the length of the text.
struct Token {
  Tok kind = Tok::End;
  std::string text;  // a word as written, a quoted name or string without its quotes
  std::size_t pos = 0;
};

[[noreturn]] void Fail(const std::string& message) { throw EDatabaseError(message); }

// Bytes from 0x80 up count as letters, so names written in a multi-byte encoding tokenize as
// words.
bool IsWordStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
bool IsWordChar(unsigned char c) { return IsWordStart(c) || (c >= '0' && c <= '9') || c == '$'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::vector<Token> Tokenize(std::string_view sql) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    // A "--" comment runs to the end of the line; the newline itself is then skipped as
    // whitespace.
    if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      while (i < sql.size() && sql[i] != '\n') ++i;
      continue;
    }
    Token t;
    t.pos = i;
    // A doubled quote inside stands for one quote, so 'it''s' gives the text it's; the same rule
    // holds for "names".
    if (c == '"' || c == '\'') {
      t.kind = c == '"' ? Tok::Quoted : Tok::String;
      ++i;
      for (;;) {
        if (i >= sql.size())
          Fail(c == '"' ? "Unterminated quoted name in SQL" : "Unterminated string in SQL");
        if (sql[i] == c) {
          if (i + 1 < sql.size() && sql[i + 1] == c) {
            t.text += c;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        t.text += sql[i++];
      }
    } else if (IsWordStart(static_cast<unsigned char>(c))) {
      t.kind = Tok::Word;
      while (i < sql.size() && IsWordChar(static_cast<unsigned char>(sql[i]))) t.text += sql[i++];
    } else if (IsDigit(c) || ((c == '-' || c == '+' || c == '.') && i + 1 < sql.size() &&
                              (IsDigit(sql[i + 1]) || sql[i + 1] == '.'))) {
      t.kind = Tok::Number;
      t.text += sql[i++];
      while (i < sql.size() && (IsDigit(sql[i]) || sql[i] == '.')) t.text += sql[i++];
    } else if (c == '(' || c == ')' || c == ',' || c == '=' || c == '*' || c == ';') {
      t.kind = Tok::Symbol;
      t.text = std::string(1, c);
      ++i;
    } else {
      Fail("Unexpected character '" + std::string(1, c) + "' in SQL");
    }
    out.push_back(std::move(t));
  }
  // One closing semicolon is allowed; it ends the statement.
  if (!out.empty() && out.back().kind == Tok::Symbol && out.back().text == ";") out.pop_back();
  // The End sentinel lets Peek and Take read at the index without a bounds check.
  out.push_back(Token{Tok::End, {}, sql.size()});
  return out;
}

class Parser {
 public:
  explicit Parser(std::string_view sql) : tokens_(Tokenize(sql)) {}

  // The method for each verb consumes the verb itself and returns with the index on the first
  // token it did not use.
  Statement Run() {
    const Token& first = Peek();
    if (first.kind == Tok::End) Fail("Empty SQL statement");
    if (first.kind != Tok::Word) Fail("SQL must start with a keyword, not " + Describe(first));
    const std::string verb = UpperCase(first.text);
    Statement result;
    if (verb == "SELECT") {
      result = Select();
    } else if (verb == "DELETE") {
      result = Delete();
    } else if (verb == "UPDATE") {
      result = Update();
    } else if (verb == "DROP") {
      result = Drop();
    } else if (verb == "CREATE") {
      result = Create();
    } else {
      Fail("Local SQL does not support " + verb + " statements");
    }
    // A leftover keyword is reported as an unsupported feature (for example WHERE after DELETE
    // FROM t); anything else is reported as unexpected.
    if (Peek().kind != Tok::End) {
      const Token& extra = Peek();
      if (extra.kind == Tok::Word) Fail("Local SQL does not support " + UpperCase(extra.text));
      Fail("Unexpected " + Describe(extra) + " at the end of the statement");
    }
    return result;
  }

 private:
  const Token& Peek() const { return tokens_[at_]; }
  // Take never moves past End, so repeated calls at the end keep returning the End token.
  const Token& Take() {
    const Token& t = tokens_[at_];
    if (t.kind != Tok::End) ++at_;
    return t;
  }
  static std::string Describe(const Token& t) {
    switch (t.kind) {
      case Tok::End:
        return "end of statement";
      case Tok::Quoted:
        return "\"" + t.text + "\"";
      case Tok::String:
        return "'" + t.text + "'";
      default:
        return "'" + t.text + "'";
    }
  }
  bool IsKeyword(const Token& t, const char* word) const {
    return t.kind == Tok::Word && UpperCase(t.text) == word;
  }
  bool TakeKeyword(const char* word) {
    if (!IsKeyword(Peek(), word)) return false;
    ++at_;
    return true;
  }
  void Expect(const char* word) {
    if (!TakeKeyword(word))
      Fail(std::string("Expected ") + word + " but found " + Describe(Peek()));
  }
  bool TakeSymbol(char symbol) {
    const Token& t = Peek();
    // Symbol tokens always hold exactly one character, so comparing the first one is enough.
    if (t.kind != Tok::Symbol || t.text[0] != symbol) return false;
    ++at_;
    return true;
  }
  void ExpectSymbol(char symbol) {
    if (!TakeSymbol(symbol))
      Fail(std::string("Expected '") + symbol + "' but found " + Describe(Peek()));
  }

  // Words keep their case as written, and quoted names come without their quotes; a quoted "" is
  // refused as empty.
  std::string Name(const char* what) {
    const Token& t = Take();
    if (t.kind != Tok::Word && t.kind != Tok::Quoted)
      Fail(std::string("Expected a ") + what + " but found " + Describe(t));
    if (t.text.empty()) Fail(std::string("Empty ") + what);
    return t.text;
  }

  SelectCount Select() {
    Take();
    // Only the exact sequence COUNT ( * ) is accepted.
    if (!(TakeKeyword("COUNT") && TakeSymbol('(') && TakeSymbol('*') && TakeSymbol(')')))
      Fail("Local SQL supports only SELECT COUNT(*) FROM a table");
    Expect("FROM");
    return SelectCount{Name("table name")};
  }

  DeleteAll Delete() {
    Take();
    Expect("FROM");
    return DeleteAll{Name("table name")};
  }

  UpdateColumn Update() {
    Take();
    UpdateColumn u;
    u.table = Name("table name");
    Expect("SET");
    u.column = Name("column name");
    ExpectSymbol('=');
    u.value = Literal();
    // A comma after the value gets its own message; any other extra token is left for Run's check
    // at the end.
    if (TakeSymbol(',')) Fail("Local SQL updates one column at a time");
    return u;
  }

  Variant Literal() {
    const Token& t = Take();
    switch (t.kind) {
      case Tok::String:
        return Variant::FromString(t.text);
      case Tok::Number: {
        // The integer form is tried first, so 42 becomes an integer and 4.5 a float.
        if (auto i = ParseInt64(t.text)) return Variant::FromInteger(*i);
        if (auto d = ParseDouble(t.text)) return Variant::FromFloat(*d);
        Fail("Invalid number " + t.text);
      }
      case Tok::Word: {
        const std::string w = UpperCase(t.text);
        if (w == "NULL") return Variant::Null();
        if (w == "TRUE") return Variant::FromBoolean(true);
        if (w == "FALSE") return Variant::FromBoolean(false);
        Fail("Local SQL sets a column only to a literal value, not to " + t.text);
      }
      default:
        Fail("Expected a literal value but found " + Describe(t));
    }
  }

  DropTable Drop() {
    Take();
    Expect("TABLE");
    return DropTable{Name("table name")};
  }

  CreateTable Create() {
    Take();
    if (!TakeKeyword("TABLE")) {
      const Token& t = Peek();
      Fail("Local SQL does not support CREATE " +
           (t.kind == Tok::Word ? UpperCase(t.text) : Describe(t)));
    }
    CreateTable c;
    c.table = Name("table name");
    ExpectSymbol('(');
    // A PRIMARY KEY clause may stand anywhere among the columns. Its continue jumps to the comma
    // test of the do-while, so the list goes on after it.
    do {
      if (IsKeyword(Peek(), "PRIMARY")) {
        Take();
        Expect("KEY");
        if (!c.primaryKey.empty()) Fail("A table has one primary key");
        ExpectSymbol('(');
        do c.primaryKey.push_back(Name("column name"));
        while (TakeSymbol(','));
        ExpectSymbol(')');
        continue;
      }
      ColumnDef col;
      col.name = Name("column name");
      ColumnType(col);
      TakeKeyword("NULL");  // the default, allowed for symmetry with server SQL
      if (IsKeyword(Peek(), "NOT")) Fail("Local SQL does not support NOT NULL columns");
      // Duplicate names are compared with SameText, not by exact bytes.
      for (const auto& other : c.columns)
        if (SameText(other.name, col.name)) Fail("Column " + col.name + " is defined twice");
      c.columns.push_back(std::move(col));
    } while (TakeSymbol(','));
    ExpectSymbol(')');
    // This catches a list that held only a PRIMARY KEY clause, as in CREATE TABLE t (PRIMARY KEY
    // (a)).
    if (c.columns.empty()) Fail("A table needs at least one column");
    // Key names are checked only after the whole list is read, so a key may name a column defined
    // after the clause.
    for (const auto& key : c.primaryKey) {
      bool found = false;
      for (const auto& col : c.columns) found = found || SameText(col.name, key);
      if (!found) Fail("The primary key names an unknown column " + key);
    }
    return c;
  }

  int Count(const char* what) {
    const Token& t = Take();
    int value = 0;
    const char* end = t.text.data() + t.text.size();
    // from_chars must consume the whole token: 10.5 stops at the dot and is refused.
    if (t.kind != Tok::Number || std::from_chars(t.text.data(), end, value).ptr != end)
      Fail(std::string("Expected ") + what + " but found " + Describe(t));
    return value;
  }

  int Length(const std::string& type) {
    ExpectSymbol('(');
    int n = Count(("the length of " + type).c_str());
    ExpectSymbol(')');
    return n;
  }

  void ColumnType(ColumnDef& col) {
    const Token& t = Take();
    if (t.kind != Tok::Word) Fail("Expected the type of column " + col.name);
    const std::string type = UpperCase(t.text);
    if (type == "SMALLINT" || type == "SHORT") {
      col.type = ftSmallint;
    } else if (type == "INTEGER" || type == "INT" || type == "LONG") {
      col.type = ftInteger;
    } else if (type == "FLOAT" || type == "NUMBER") {
      col.type = ftFloat;
    } else if (type == "DOUBLE") {
      TakeKeyword("PRECISION");
      col.type = ftFloat;
    } else if (type == "CHAR" || type == "CHARACTER" || type == "VARCHAR") {
      // VARYING is optional after CHARACTER. CHAR, CHARACTER and VARCHAR all become ftString and
      // need a length, so VARCHAR(30) gives size 30.
      if (type == "CHARACTER") TakeKeyword("VARYING");
      col.type = ftString;
      col.size = Length(type);
    } else if (type == "DATE") {
      col.type = ftDate;
    } else if (type == "TIME") {
      col.type = ftTime;
    } else if (type == "TIMESTAMP") {
      col.type = ftDateTime;
    } else if (type == "MONEY") {
      col.type = ftCurrency;
    } else if (type == "NUMERIC" || type == "DECIMAL") {
      col.type = ftBCD;
      ExpectSymbol('(');
      Count("a precision");
      col.size = TakeSymbol(',') ? Count("a scale") : 0;
      ExpectSymbol(')');
    } else if (type == "AUTOINC") {
      col.type = ftAutoInc;
    } else if (type == "BOOLEAN" || type == "LOGICAL") {
      col.type = ftBoolean;
    } else if (type == "BYTES") {
      col.type = ftBytes;
      col.size = Length(type);
    } else if (type == "BLOB") {
      col.type = ftBlob;
    } else if (type == "MEMO") {
      col.type = ftMemo;
    } else if (type == "GRAPHIC") {
      col.type = ftGraphic;
    } else {
      Fail("Local SQL does not support the column type " + t.text + " (column " + col.name + ")");
    }
  }

  std::vector<Token> tokens_;
  std::size_t at_ = 0;
};

}  // namespace

// A new Parser is built for each call, so parses share no state.
Statement Parse(std::string_view sql) { return Parser(sql).Run(); }

}  // namespace selvane::localsql
