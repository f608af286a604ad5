#pragma once
// The stored text of a list of ids in one column (a meeting time's groups): each id's 36-character text,
// joined by the list separator, in list order with duplicates kept. An empty list has no text (NULL).
#include "core/common/types.h"

namespace tavrel::core::storage {

// ArgumentError for a null list: a list that is not there cannot be stored.
Text EncodeGuidList(const List<Guid>& ids);
// A new list, never null: the text is split at the separator, the parts trimmed, and every part that reads
// as an id in any standard form is kept in order; the other parts are dropped.
List<Guid> DecodeGuidList(const Text& text);

}  // namespace tavrel::core::storage
