#pragma once

// Which database an open end reached, so that a run never writes into the database it reads.
// An end is known by proofs, texts of which any one shared by both ends makes them one
// database:
// - a Paradox folder and an InterBase file: the device and inode of the folder (file), and
//   its real path; two aliases to one folder, or a symbolic link to it, give the same;
// - an ODBC connection: its data source, when it was connected by that name alone; the
//   server, port and database its driver names (SQL_SERVER_NAME, the port it was given,
//   SQL_DATABASE_NAME); for SQLite the database file, as a file above.
// Ends that share no proof may still be one database reached by two host names: the server's
// own answer (ServerIdentity) tells that table by table.

#include <string>
#include <vector>

namespace selvane {

class TDatabase;
class THdbc;

struct TEndIdentity {
  std::vector<std::string> Proofs;
  // The database as the operator would name it: a folder, a file, server:port/database.
  std::string Description;
};

bool SameDatabase(const TEndIdentity& a, const TEndIdentity& b);

// The file or folder at `path` by device and inode and by its real path; none when it cannot
// be found.
std::vector<std::string> FileProofs(const std::string& path);

// An open desktop database: its folder or file.
TEndIdentity DesktopIdentity(const TDatabase& database);
// A connected ODBC connection, from what its driver says.
TEndIdentity OdbcIdentity(THdbc& connection);
// The database as the server behind `connection` names itself (its dialect's IdentityQuery);
// empty when the dialect has no such question or the server does not answer.
std::string ServerIdentity(THdbc& connection);

}  // namespace selvane
