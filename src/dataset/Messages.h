#pragma once

namespace selvane::msg {

// Texts of the data set layer's own failures; "%s" placeholders are filled by Format().
inline constexpr const char* kDataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr const char* kDataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr const char* kDataSetReadOnly = "Cannot modify a read-only dataset";
inline constexpr const char* kDataSetEmpty = "Cannot perform this operation on an empty dataset";
inline constexpr const char* kNotEditing = "Dataset not in edit or insert mode";
inline constexpr const char* kFieldNotFound = "Field '%s' not found";
inline constexpr const char* kFieldRequired = "Field '%s' must have a value";
inline constexpr const char* kFieldValueError = "Invalid value for field '%s'";
inline constexpr const char* kInvalidIntegerValue =
    "'%s' is not a valid integer value for field '%s'";
inline constexpr const char* kInvalidFloatValue =
    "'%s' is not a valid floating point value for field '%s'";
inline constexpr const char* kInvalidBoolValue = "'%s' is not a valid boolean value for field '%s'";
inline constexpr const char* kInvalidDateTimeValue =
    "'%s' is not a valid date and time value for field '%s'";
inline constexpr const char* kFieldRangeError =
    "%s is not a valid value for field '%s'. The allowed range is %s to %s";
inline constexpr const char* kFieldAccessError = "Cannot access field '%s' as type %s";
inline constexpr const char* kFieldReadOnly = "Field '%s' cannot be modified";
inline constexpr const char* kFieldIndexError = "Field index out of range";
inline constexpr const char* kRecordNotFound = "Record not found";
inline constexpr const char* kNotBlobField = "Field '%s' is not a large-object field";
inline constexpr const char* kNoFieldDefs = "No field definitions to create the table from";
inline constexpr const char* kFieldNameMissing = "Field name missing";
inline constexpr const char* kDuplicateFieldName = "Duplicate field name '%s'";
inline constexpr const char* kUnsupportedFieldType = "Field '%s' is of an unsupported type";
inline constexpr const char* kFieldSizeMissing = "Field '%s' needs a size";
inline constexpr const char* kIndexFieldMissing = "Cannot access index field '%s'";

}  // namespace selvane::msg
