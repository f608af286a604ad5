#pragma once
// Outline feeds: a JSON array of outline objects (the root, or the first array-valued member of the root
// object), or any other text, read as an outline text list.
#include "core/common/types.h"
#include "core/public_talks/outline_import.h"

namespace tavrel::core::public_talks {

class OutlineFeedParser {
public:
    // A blank text gives two empty lists. Elements of the outline array that are no outline are returned as
    // their raw JSON text. A text that is not such a JSON document goes whole to the text-list parser.
    static OutlineImportResult ParseFeed(const Text& text);
};

}  // namespace tavrel::core::public_talks
