#pragma once
// A device type lists its parameter columns once, in its own header, as a list macro of
// X(name) entries in record order. These expand such a list into the column enum and into the
// names the song source, the tools and the docs use, so the two cannot disagree:
//
//   #define VEXA_CLIPPER_COLUMNS(X) X(drive) X(level)
//   enum Column { VEXA_CLIPPER_COLUMNS(VEXA_COLUMN_ENUMERATOR) columnCount };
//   static constexpr std::string_view columnNames[] = {VEXA_CLIPPER_COLUMNS(VEXA_COLUMN_NAME)};
#include <string_view>

#define VEXA_COLUMN_ENUMERATOR(name) name,
#define VEXA_COLUMN_NAME(name) std::string_view(#name),
// For a column that one of two types sharing a list does not have.
#define VEXA_COLUMN_ABSENT(name)
