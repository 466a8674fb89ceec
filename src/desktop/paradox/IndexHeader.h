#pragma once

// Reading what a secondary index file of a table declares: which of the table's fields it
// orders by, under which name, and how it compares text. Its records (the ordered keys) are
// never read: a copy rebuilds the index at the destination from the table's own records.
//
// A secondary index file is laid out like a table: the same header, whose field descriptors
// are the indexed fields followed by the file's own bookkeeping fields. What it adds:
// - byte 0x04, the file type: 3 and 5 for a single-field index, 6 and 8 for a named or
//   composite one; 3 and 6 point at records by record number, 5 and 8 by the table's key;
// - the word at 0x23 counts the fields the file orders by: the indexed fields, then the
//   table's key fields (types 5 and 8) or record number and block (types 3 and 6, two);
// - after the field names, one word per field: for each indexed field its number in the
//   table (counted from 1; bit 0x8000 set where it is ordered descending), for the others
//   their place in the file;
// - after those words the sort order name, then (named or composite files only) the index's
//   own name;
// - byte 0x55: bit 0x01 set where the index compares text without regard to letter case.
// A single-field index file carries no name of its own: it is named for its field, and its
// extension gives the field's number in hexadecimal (.X02 for field 2).

#include <cstdint>
#include <string>
#include <vector>

namespace selvane::paradox::detail {

struct SecondaryIndexHeader {
  // Empty for a single-field index (named for its field).
  std::string name;
  // Numbers of the indexed fields in the table, from 1, in index order.
  std::vector<int> fieldNumbers;
  bool caseInsensitive = false;
  bool descending = false;
  bool composite = false;  // file types 6 and 8
};

// Parses the header of a secondary index file. tableKeyFields is the table's key field count
// (0 for an unkeyed table); iconvName the text encoding of the table's names. Throws
// EDatabaseError "<fileName>: <fault>" for anything that is not a sound index header.
SecondaryIndexHeader ParseSecondaryIndexHeader(const std::vector<std::uint8_t>& head,
                                               const std::string& fileName, int tableKeyFields,
                                               const std::string& iconvName);

}  // namespace selvane::paradox::detail
